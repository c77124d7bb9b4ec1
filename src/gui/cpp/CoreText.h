#pragma once

#include <QString>

#include <string>

// The core's 8-bit texts (addresses, numbers, English error and log texts) cross into Qt and
// back as Latin-1.
inline QString FromCoreText(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToCoreText(const QString& text)
{
    return text.toLatin1().toStdString();
}
