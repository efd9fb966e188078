#pragma once

#include <QCoroTask>
#include <QUrl>

// The user's browser, reached through the desktop's opener (xdg-open), which hands a web page to the
// browser chosen in the desktop's settings.
namespace WebBrowser {

// Opens `url`. False when no browser took it: no opener is installed and Qt finds no browser either,
// or the opener ends with an error, as it does on a desktop with no browser for web pages (Qt counts
// a started opener as success). An opener still running after a few seconds is a browser it runs in
// its place, and counts as opened.
QCoro::Task<bool> open(QUrl url);

} // namespace WebBrowser
