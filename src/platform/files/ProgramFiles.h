#pragma once

#include <QString>

// The program's own files beyond the running program: a build tree keeps them next to it, a package in
// the folders it installs them to.
namespace ProgramFiles {

// The file of `installedPath`'s name next to the running program if there is one, else `installedPath`.
QString locate(const QString &installedPath);

} // namespace ProgramFiles
