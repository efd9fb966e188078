#pragma once

// How the web sign-in helper ends, as its exit status: the tray program tells the user why a web
// sign-in ended without a token. A token is handed over on stdout and ends with Ended.
enum class HelperExit : int {
    Ended = 0,                // the token was handed over, or the window was closed
    WebsiteUnreachable = 69,  // the website's first page did not load
    ProxyUnreachable = 75,    // … because the proxy could not be reached or refused the connection
    ProxyAuthentication = 77, // … because the proxy asked for credentials it did not take
    NoServiceHost = 78,       // no valid service host is configured
};
