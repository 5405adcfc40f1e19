// Small helpers for the dial renderer tests: attribute sets, a fixed moment
// and pixel comparisons.
#pragma once

#include "display/dials/DialCommon.h"

#include <QImage>
#include <QMap>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace dialtest {

inline dials::AttributeReader Attrs(std::initializer_list<std::pair<const char*, int>> values)
{
    auto map = std::make_shared<QMap<QString, int>>();
    for (const auto& [k, v] : values)
        map->insert(QString::fromLatin1(k), v);
    return [map](const QString& name) { return map->value(name, 0); };
}

// Wednesday 9 May 2012, 13:04:05.
inline QDateTime Wednesday()
{
    return QDateTime(QDate(2012, 5, 9), QTime(13, 4, 5));
}

inline bool Lit(const QImage& img, int x, int y)
{
    return (img.pixel(x, y) & 0xFFFFFF) != 0;
}

inline int LitCount(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += Lit(img, x, y);
    return n;
}

// True when img's w x h block at (x, y) equals ref's at (rx, ry).
inline bool SameBlock(const QImage& img, int x, int y, const QImage& ref, int rx, int ry, int w, int h)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if ((img.pixel(x + i, y + j) & 0xFFFFFF) != (ref.pixel(rx + i, ry + j) & 0xFFFFFF))
                return false;
    return true;
}

inline dials::DialRegion Region(int width, int height, dials::AttributeReader attr, int x = 0)
{
    dials::DialRegion r;
    r.geometry.x = x;
    r.geometry.width = width;
    r.geometry.height = height;
    r.attr = std::move(attr);
    return r;
}

}  // namespace dialtest
