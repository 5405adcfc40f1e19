// A text document that loads nothing from outside its content: HTML given to
// it may name style sheets, pictures and backgrounds by file or web address,
// and none of them is opened. Only pictures embedded as data URLs, or added
// as resources, have data.
#pragma once

#include <QByteArray>
#include <QTextDocument>

namespace richtext {

class SealedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

// The data of a data URL ("data:[type][;base64],payload"); empty for any
// other name.
QByteArray DataUrlPayload(const QString& name);

}  // namespace richtext
