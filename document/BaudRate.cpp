/*
 * Maps the five serial bit rates to their one-byte codes and back; codes 0 and 2 to 4 are accepted
 * as inputs too, so a stored value may be either, and any unknown value falls to 57600, code 1.
 */
#include "document/BaudRate.h"

int BaudCodeOf(int rateOrCode)
{
    switch (rateOrCode) {
    case 0:
    case 115200:
        return 0;
    case 2:
    case 38400:
        return 2;
    case 3:
    case 19200:
        return 3;
    case 4:
    case 9600:
        return 4;
    default:
        return 1;
    }
}

int BaudRateOfCode(int code)
{
    switch (code) {
    case 0: return 115200;
    case 2: return 38400;
    case 3: return 19200;
    case 4: return 9600;
    default: return 57600;
    }
}

int NormalizeBaudRate(int rate)
{
    switch (rate) {
    case 9600:
    case 19200:
    case 38400:
    case 115200:
        return rate;
    default:
        return 57600;
    }
}
