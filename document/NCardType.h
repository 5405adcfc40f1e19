// The controller model table: what the program knows of each supported
// controller card. Documents store only the model id; every size limit and
// every choice of transport is looked up here.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

// Bits of NCARDTYPE::commFlags.
enum CardCommFlags : std::uint8_t {
    CardCommSerial = 1,   // serial link
    CardCommDisk = 2,     // export to a removable disk
    CardCommEthernet = 4, // Ethernet
};

struct NCARDTYPE {
    QString name;              // display name of the model
    std::uint32_t id = 0;      // model id stored in documents and in image byte 2
    std::uint32_t maxPixels = 0;
    QString oneColorRange;     // "height*width" of the largest one-colour panel
    QString twoColorRange;     // the same for two colours
    std::uint32_t maxWidth = 0;
    std::uint32_t maxHeight = 0;
    std::uint32_t maxRegions = 0;
    std::uint8_t commFlags = 0;
    std::uint8_t fontSizeCount = 0;
    QString picture;           // file name of the model's picture (wizard)
};

// All rows in table order (the wizard lists follow this order).
std::span<const NCARDTYPE> CardTable();

// First row whose id matches, or null for an id no model carries (9, > 17).
const NCARDTYPE* FindCardType(std::uint32_t id);

// True when a screen of model `id` may be `width` x `height` LEDs: the model
// is in the table and neither size is 0 or beyond the model's widest or
// tallest panel. A head read back from a controller, an opened project and
// the display image writer are all held to it.
bool ScreenSizeAllowed(std::uint32_t id, std::uint32_t width, std::uint32_t height);

// Whether a controller's answer to a read-back is a head a screen can take:
// exactly 200 bytes beginning "HS", whose model (byte 2) and big-endian width
// (bytes 18-19) and height (20-21) ScreenSizeAllowed accepts. The main
// window's read-back and the wizard's both take an answer only when it is.
bool ReadBackHeadUsable(std::span<const std::uint8_t> data);

// The widest and the tallest screen any model allows (not always of one model).
struct ScreenExtent {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
ScreenExtent LargestScreen();
