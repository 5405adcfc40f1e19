// The texts of the build's messages in the user's language, with English
// stand-ins when there is no language or it lacks the key.
#pragma once

#include "document/NLanguage.h"

#include <QString>

namespace pipeline {

class CompileTexts {
public:
    explicit CompileTexts(const NLanguage* language) : language_(language) {}

    QString GetParam(const QString& key, const QString& english) const
    {
        const QString text = language_ ? language_->GetParam(key) : QString();
        return text.isEmpty() ? english : text;
    }

private:
    const NLanguage* language_;
};

} // namespace pipeline
