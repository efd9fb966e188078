#pragma once

#include "platform/secrets/Keychain.h"
#include "platform/settings/Settings.h"
#include "websignin/WebProfileQueue.h"

#include <QString>

// What the parts of one program share rather than each keeping its own: what is known of the settings
// files, the keychain whose reads and changes take turns, and the turns its web sign-ins take at the one
// web profile on disk. The program makes one that
// outlives its store and hands it down.
struct SharedState
{
    Settings settings() { return Settings::standard(settingsFiles); }

    SettingsFiles settingsFiles;
    Keychain keychain;
    WebProfileQueue webProfile;
    // The web sign-in helper program to start; empty for the installed one. Tests name helpers that
    // misbehave.
    QString webSignInHelper;
};
