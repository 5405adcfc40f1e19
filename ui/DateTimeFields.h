// Date and time fields that read in their format's order in every interface
// direction. Qt lays a field's sections out in reverse when the field is right
// to left at the moment its format is set, so a right-to-left interface would
// show "00:00:06" for six o'clock, and a step on the section the user sees at
// the left would change the seconds. Every date and time field is made here:
// it stays left to right (its window around it still mirrors) and what it
// shows is the value it holds.
#pragma once

#include <QString>

class QDateTimeEdit;
class QWidget;

namespace ui {

// Keeps `field` left to right with `format` (its present format when empty).
void ReadInFormatOrder(QDateTimeEdit& field, const QString& format = {});

// A new field of type Field (QTimeEdit, QDateEdit, QDateTimeEdit) under
// `parent`, reading in the order of `format` (the field's default when empty).
template <typename Field>
Field* NewDateTimeField(QWidget* parent, const QString& format = {})
{
    auto* field = new Field(parent);
    ReadInFormatOrder(*field, format);
    return field;
}

}  // namespace ui
