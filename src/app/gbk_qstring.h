// The Qt edge of the core's GBK texts and paths.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "text/codec.h"

namespace qv::app {

// Goes by way of UTF-8. The length is passed along, so a zero byte in the text does not cut it
// short.
inline QString fromGbk(std::string_view gbk) {
    const std::string utf8 = text::gbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string toGbk(const QString& text) {
    // Named, because the view passed on points into it.
    const QByteArray utf8 = text.toUtf8();
    return text::utf8ToGbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

inline std::filesystem::path toPath(const QString& name) {
#ifdef _WIN32
    // Paths are wide on Windows, so names outside the ANSI code page survive; elsewhere they are
    // UTF-8 bytes.
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(name.toStdString());
#endif
}

inline QString fromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QString::fromStdString(path.string());
#endif
}

}  // namespace qv::app
