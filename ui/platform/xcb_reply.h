#pragma once
// Small pieces every X11 unit of the platform layer needs: replies that free themselves, and
// atoms by name. Only included where the XCB headers are present.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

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

}  // namespace zolvik::ui
