// Bit rates of the serial link and their one-byte codes.
#pragma once

// 0 = 115200, 1 = 57600, 2 = 38400, 3 = 19200, 4 = 9600 bit/s.
// Takes either a code or a rate; anything else gives 1 (57600).
int BaudCodeOf(int rateOrCode);
// The rate of a code; unknown codes give 57600.
int BaudRateOfCode(int code);
// One of the five rates; anything else gives 57600.
int NormalizeBaudRate(int rate);
