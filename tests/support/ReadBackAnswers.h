// Answers a controller may give to a read-back, and whether a screen takes
// them: the one table that the main window's read-back (F8) and the screen
// wizard's Read back are both run through, over the serial line and Ethernet.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <vector>

namespace testsupport {

// A 200-byte head: "HS", the model, the size (big-endian) and the colour.
inline QByteArray ReadBackHead(int model, int width, int height, int color = 0)
{
    QByteArray head(200, '\0');
    head[0] = 'H';
    head[1] = 'S';
    head[2] = char(model);
    head[18] = char(width >> 8);
    head[19] = char(width);
    head[20] = char(height >> 8);
    head[21] = char(height);
    head[22] = char(color);
    return head;
}

struct ReadBackAnswer {
    const char* name;
    QByteArray data;
    bool applied;
};

// The serial-only model 11 at 64 x 16 in colour is what the sound head makes
// of a screen; every other answer leaves it as it was.
inline std::vector<ReadBackAnswer> ReadBackAnswers()
{
    QByteArray notHs = ReadBackHead(11, 64, 16);
    notHs[1] = 'X';
    QByteArray random(1488, '\0');
    QRandomGenerator rng(1488);
    for (char& b : random)
        b = char(rng.bounded(256));
    random[0] = 'Z';  // never "HS" by chance
    return {
        {"sound head", ReadBackHead(11, 64, 16, 1), true},
        {"model 99, 65535 x 0", ReadBackHead(99, 65535, 0), false},
        {"model without a row (9)", ReadBackHead(9, 64, 16), false},
        {"wider than the model", ReadBackHead(11, 1537, 16), false},
        {"taller than the model", ReadBackHead(11, 64, 65), false},
        {"width 0", ReadBackHead(11, 0, 16), false},
        {"height 0", ReadBackHead(11, 64, 0), false},
        {"width and height 0", ReadBackHead(11, 0, 0), false},
        {"199 bytes", ReadBackHead(11, 64, 16).left(199), false},
        {"1488 random bytes", random, false},
        {"200 bytes without HS", notHs, false},
    };
}

} // namespace testsupport
