#pragma once
// Small pieces every X11 unit of the platform layer needs: replies that free themselves, and
// atoms by name. Only included where the XCB headers are present.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace zolvik::ui {

// An XCB reply, freed with std::free as XCB requires.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> TakeReply(T* reply) {
  return XcbReply<T>(reply, &std::free);
}

// The atom of `name`, or XCB_ATOM_NONE when the server cannot give it. Waits for the answer.
inline xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  const XcbReply<xcb_intern_atom_reply_t> reply =
      TakeReply(xcb_intern_atom_reply(connection, cookie, nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The atoms of `count` names, asked for together so that the answers come in one round trip;
// XCB_ATOM_NONE for any the server cannot give. True when it gave them all.
inline bool InternAtoms(xcb_connection_t* connection, const char* const* names, size_t count,
                        xcb_atom_t* atoms) {
  std::vector<xcb_intern_atom_cookie_t> cookies(count);
  for (size_t i = 0; i < count; ++i) {
    cookies[i] =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
  }
  bool all = true;
  for (size_t i = 0; i < count; ++i) {
    const XcbReply<xcb_intern_atom_reply_t> reply =
        TakeReply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
    atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    all = all && reply;
  }
  return all;
}

}  // namespace zolvik::ui
