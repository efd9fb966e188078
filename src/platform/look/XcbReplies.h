#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

// libxcb's replies and events, which the caller frees with free().
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> owned(T *reply)
{
    return XcbReply<T>(reply, &std::free);
}

// The atoms of names, XCB_ATOM_NONE where the server does not answer. Asked for together: one wait on the
// server instead of one for each.
template <std::size_t count>
std::array<xcb_atom_t, count> internAtoms(xcb_connection_t *connection,
                                          const std::array<std::string_view, count> &names)
{
    std::array<xcb_intern_atom_cookie_t, count> questions{};
    for (std::size_t i = 0; i < count; ++i)
        questions[i] = xcb_intern_atom(connection, 0, uint16_t(names[i].size()), names[i].data());
    std::array<xcb_atom_t, count> atoms{};
    for (std::size_t i = 0; i < count; ++i) {
        const auto reply = owned(xcb_intern_atom_reply(connection, questions[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

inline xcb_atom_t internAtom(xcb_connection_t *connection, std::string_view name)
{
    return internAtoms<1>(connection, {name})[0];
}
