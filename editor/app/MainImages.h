// The main image list: tree node icons and the communication panel's icons,
// drawn rather than loaded so that the program needs no picture files.
#pragma once

#include <QIcon>

QIcon MainImage(int index);
