#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace somvara {

// File names cross between Qt and the core in the file system's own encoding.
inline std::filesystem::path ToPath(const QString& name)
{
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

inline QString FromPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

}  // namespace somvara
