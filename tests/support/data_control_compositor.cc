// A compositor for tests that has no outputs and no windows: one seat and the data-control
// managers, so that a client's watching, reading and placing of the clipboard can be tested
// without a real desktop. Driven by lines on standard input, one command each:
//
//   copy MIME HEX [MIME HEX ...]   the test itself places data on the clipboard (HEX: the bytes)
//   copy-size MIME BYTES           the test places BYTES bytes of "a" under MIME
//   copy-hang MIME [MIME ...]      an owner that never writes its data and never closes the pipe
//   copy-drip MIME [MIME ...]      an owner that writes a byte every 100 ms and never ends
//   clear                          nothing on the clipboard
//   paste MIME                     reads the clipboard in MIME; answers "pasted HEX" or "pasted-none"
//
// It writes "ready" once clients can connect, and "selection client MIME..." whenever a client
// places the clipboard. Options: --socket NAME (in XDG_RUNTIME_DIR), --protocols ext,wlr (the
// managers it offers; wlr at version 2, as the compositors that offer it do).

#include <fcntl.h>
#include <unistd.h>
#include <wayland-server.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ext-data-control-v1-server-protocol.h"
#include "wlr-data-control-unstable-v1-server-protocol.h"

namespace {

// The interfaces of one protocol; both have the same requests and events in the same order.
struct Protocol {
  const wl_interface* manager;
  const wl_interface* device;
  const wl_interface* source;
  const wl_interface* offer;
  int version;
};

const Protocol kExt{&ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
                    &ext_data_control_source_v1_interface, &ext_data_control_offer_v1_interface,
                    1};
const Protocol kWlr{&zwlr_data_control_manager_v1_interface,
                    &zwlr_data_control_device_v1_interface,
                    &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface,
                    2};

// Event opcodes, the same in both.
constexpr uint32_t kDeviceDataOffer = 0;
constexpr uint32_t kDeviceSelection = 1;
constexpr uint32_t kSourceSend = 0;
constexpr uint32_t kSourceCancelled = 1;
constexpr uint32_t kOfferOffer = 0;

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

void Say(const std::string& line) {
  std::cout << line << std::endl;
}

struct Source {  // a client's data source
  wl_resource* resource = nullptr;
  std::vector<std::string> types;
};

struct Selection {
  // Exactly one of: the test's own data, a client's source; neither when empty.
  bool own = false;
  bool hang = false;
  bool drip = false;
  std::map<std::string, std::string> data;  // the test's own, by MIME type
  std::vector<std::string> types;           // in the order offered
  Source* source = nullptr;
};

struct Device {
  wl_resource* resource;
  const Protocol* protocol;
};

struct Compositor {
  wl_display* display = nullptr;
  Selection selection;
  uint64_t generation = 0;  // of the selection; an offer of an older one reads nothing
  std::set<Device*> devices;
  std::vector<int> hung_fds;  // held open and never written, or written drop by drop
  wl_event_source* drip_timer = nullptr;
  std::string stdin_buffer;
  // The paste under way: the read end of its pipe.
  int paste_fd = -1;
  wl_event_source* paste_source = nullptr;
  std::string pasted;
};

Compositor compositor;

struct OfferData {
  uint64_t generation;
};

void WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = write(fd, data.data() + done, data.size() - done);
    if (put <= 0) return;  // the reader went away
    done += static_cast<size_t>(put);
  }
}

// Gives `fd` the selection's data in `type`, or hands it to the client that owns the selection.
void Serve(const std::string& type, int fd) {
  Selection& s = compositor.selection;
  if (s.source != nullptr) {
    wl_resource_post_event(s.source->resource, kSourceSend, type.c_str(), fd);
    close(fd);
  } else if (s.own && (s.hang || s.drip)) {
    compositor.hung_fds.push_back(fd);
  } else {
    if (s.own && s.data.count(type) != 0) WriteAll(fd, s.data[type]);
    close(fd);
  }
}

// --- offers ---------------------------------------------------------------------------------

void OfferReceive(wl_client*, wl_resource* resource, const char* mime_type, int32_t fd) {
  auto* data = static_cast<OfferData*>(wl_resource_get_user_data(resource));
  if (data->generation != compositor.generation) {
    close(fd);
    return;
  }
  Serve(mime_type, fd);
}

void DestroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

struct OfferImplementation {
  void (*receive)(wl_client*, wl_resource*, const char*, int32_t);
  void (*destroy)(wl_client*, wl_resource*);
};
const OfferImplementation kOffer{&OfferReceive, &DestroyResource};

void OfferGone(wl_resource* resource) {
  delete static_cast<OfferData*>(wl_resource_get_user_data(resource));
}

void Announce(Device* device) {
  const Selection& s = compositor.selection;
  if (!s.own && s.source == nullptr) {
    wl_resource_post_event(device->resource, kDeviceSelection, nullptr);
    return;
  }
  wl_client* client = wl_resource_get_client(device->resource);
  wl_resource* offer = wl_resource_create(client, device->protocol->offer,
                                          wl_resource_get_version(device->resource), 0);
  wl_resource_set_implementation(offer, &kOffer, new OfferData{compositor.generation}, &OfferGone);
  wl_resource_post_event(device->resource, kDeviceDataOffer, offer);
  const std::vector<std::string>& types = s.source != nullptr ? s.source->types : s.types;
  for (const std::string& type : types) wl_resource_post_event(offer, kOfferOffer, type.c_str());
  wl_resource_post_event(device->resource, kDeviceSelection, offer);
}

void SetSelection(Selection next) {
  Selection& s = compositor.selection;
  if (s.source != nullptr && s.source != next.source) {
    wl_resource_post_event(s.source->resource, kSourceCancelled);
  }
  for (int fd : compositor.hung_fds) close(fd);
  compositor.hung_fds.clear();
  s = std::move(next);
  ++compositor.generation;
  for (Device* device : compositor.devices) Announce(device);
  wl_display_flush_clients(compositor.display);
}

// --- sources --------------------------------------------------------------------------------

void SourceOffer(wl_client*, wl_resource* resource, const char* mime_type) {
  static_cast<Source*>(wl_resource_get_user_data(resource))->types.emplace_back(mime_type);
}

struct SourceImplementation {
  void (*offer)(wl_client*, wl_resource*, const char*);
  void (*destroy)(wl_client*, wl_resource*);
};
const SourceImplementation kSource{&SourceOffer, &DestroyResource};

void SourceGone(wl_resource* resource) {
  auto* source = static_cast<Source*>(wl_resource_get_user_data(resource));
  if (compositor.selection.source == source) {
    compositor.selection.source = nullptr;  // gone: nothing to cancel
    SetSelection({});
  }
  delete source;
}

// --- devices --------------------------------------------------------------------------------

void DeviceSetSelection(wl_client*, wl_resource*, wl_resource* source_resource) {
  Selection next;
  if (source_resource != nullptr) {
    next.source = static_cast<Source*>(wl_resource_get_user_data(source_resource));
    std::string line = "selection client";
    for (const std::string& type : next.source->types) line += " " + type;
    Say(line);
  }
  SetSelection(std::move(next));
}

void DeviceSetPrimary(wl_client*, wl_resource*, wl_resource*) {}

struct DeviceImplementation {
  void (*set_selection)(wl_client*, wl_resource*, wl_resource*);
  void (*destroy)(wl_client*, wl_resource*);
  void (*set_primary_selection)(wl_client*, wl_resource*, wl_resource*);
};
const DeviceImplementation kDevice{&DeviceSetSelection, &DestroyResource, &DeviceSetPrimary};

void DeviceGone(wl_resource* resource) {
  auto* device = static_cast<Device*>(wl_resource_get_user_data(resource));
  compositor.devices.erase(device);
  delete device;
}

// --- managers -------------------------------------------------------------------------------

void CreateSource(wl_client* client, wl_resource* manager, uint32_t id) {
  const auto* protocol = static_cast<const Protocol*>(wl_resource_get_user_data(manager));
  wl_resource* resource =
      wl_resource_create(client, protocol->source, wl_resource_get_version(manager), id);
  auto* source = new Source{resource, {}};
  wl_resource_set_implementation(resource, &kSource, source, &SourceGone);
}

void GetDevice(wl_client* client, wl_resource* manager, uint32_t id, wl_resource*) {
  const auto* protocol = static_cast<const Protocol*>(wl_resource_get_user_data(manager));
  wl_resource* resource =
      wl_resource_create(client, protocol->device, wl_resource_get_version(manager), id);
  auto* device = new Device{resource, protocol};
  wl_resource_set_implementation(resource, &kDevice, device, &DeviceGone);
  compositor.devices.insert(device);
  Announce(device);
}

struct ManagerImplementation {
  void (*create_data_source)(wl_client*, wl_resource*, uint32_t);
  void (*get_data_device)(wl_client*, wl_resource*, uint32_t, wl_resource*);
  void (*destroy)(wl_client*, wl_resource*);
};
const ManagerImplementation kManager{&CreateSource, &GetDevice, &DestroyResource};

void BindManager(wl_client* client, void* data, uint32_t version, uint32_t id) {
  const auto* protocol = static_cast<const Protocol*>(data);
  wl_resource* resource = wl_resource_create(client, protocol->manager, static_cast<int>(version), id);
  wl_resource_set_implementation(resource, &kManager, data, nullptr);
}

// A seat with no pointer, keyboard or touch: the managers only need its name.
struct SeatImplementation {
  void (*get_pointer)(wl_client*, wl_resource*, uint32_t);
  void (*get_keyboard)(wl_client*, wl_resource*, uint32_t);
  void (*get_touch)(wl_client*, wl_resource*, uint32_t);
  void (*release)(wl_client*, wl_resource*);
};
void NoDevice(wl_client*, wl_resource*, uint32_t) {}
const SeatImplementation kSeat{&NoDevice, &NoDevice, &NoDevice, &DestroyResource};

void BindSeat(wl_client* client, void*, uint32_t version, uint32_t id) {
  wl_resource* resource = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(resource, &kSeat, nullptr, nullptr);
  wl_seat_send_capabilities(resource, 0);
}

// --- commands -------------------------------------------------------------------------------

int OnPasteData(int fd, uint32_t, void*) {
  char buffer[65536];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) {
    compositor.pasted.append(buffer, static_cast<size_t>(got));
    return 0;
  }
  if (got < 0 && errno == EAGAIN) return 0;
  Say("pasted " + Hex(compositor.pasted));
  wl_event_source_remove(compositor.paste_source);
  close(fd);
  compositor.paste_source = nullptr;
  compositor.paste_fd = -1;
  return 0;
}

void Paste(const std::string& type) {
  const Selection& s = compositor.selection;
  if (s.source == nullptr) {
    const auto found = s.data.find(type);
    Say(s.own && found != s.data.end() ? "pasted " + Hex(found->second) : "pasted-none");
    return;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    Say("pasted-none");
    return;
  }
  compositor.pasted.clear();
  compositor.paste_fd = fds[0];
  compositor.paste_source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor.display),
                                                 fds[0], WL_EVENT_READABLE, &OnPasteData, nullptr);
  Serve(type, fds[1]);
  wl_display_flush_clients(compositor.display);
}

void Run(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "copy" || command == "copy-hang" || command == "copy-size" ||
      command == "copy-drip") {
    Selection next;
    next.own = true;
    next.hang = command == "copy-hang";
    next.drip = command == "copy-drip";
    std::string type;
    while (words >> type) {
      next.types.push_back(type);
      std::string value;
      if (command == "copy") {
        words >> value;
        next.data[type] = Unhex(value);
      } else if (command == "copy-size") {
        size_t size = 0;
        words >> size;
        next.data[type] = std::string(size, 'a');
      }
    }
    SetSelection(std::move(next));
  } else if (command == "clear") {
    SetSelection({});
  } else if (command == "paste") {
    std::string type;
    words >> type;
    Paste(type);
  } else if (!command.empty()) {
    Say("unknown " + command);
  }
}

int OnDrip(void*) {
  if (compositor.selection.drip) {
    for (int fd : compositor.hung_fds) WriteAll(fd, "a");
  }
  wl_event_source_timer_update(compositor.drip_timer, 100);
  return 0;
}

int OnStdin(int fd, uint32_t, void*) {
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  if (got <= 0) {
    wl_display_terminate(compositor.display);
    return 0;
  }
  compositor.stdin_buffer.append(buffer, static_cast<size_t>(got));
  size_t end;
  while ((end = compositor.stdin_buffer.find('\n')) != std::string::npos) {
    const std::string line = compositor.stdin_buffer.substr(0, end);
    compositor.stdin_buffer.erase(0, end + 1);
    Run(line);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a reader that goes away must not end the compositor
  std::string socket = "zolvik-test-0";
  std::string protocols = "ext,wlr";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--socket") == 0) socket = argv[i + 1];
    if (std::strcmp(argv[i], "--protocols") == 0) protocols = argv[i + 1];
  }
  compositor.display = wl_display_create();
  if (wl_display_add_socket(compositor.display, socket.c_str()) != 0) {
    std::cerr << "cannot listen on " << socket << "\n";
    return 1;
  }
  wl_global_create(compositor.display, &wl_seat_interface, 1, nullptr, &BindSeat);
  if (protocols.find("ext") != std::string::npos) {
    wl_global_create(compositor.display, kExt.manager, kExt.version,
                     const_cast<Protocol*>(&kExt), &BindManager);
  }
  if (protocols.find("wlr") != std::string::npos) {
    wl_global_create(compositor.display, kWlr.manager, kWlr.version,
                     const_cast<Protocol*>(&kWlr), &BindManager);
  }
  fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
  wl_event_loop_add_fd(wl_display_get_event_loop(compositor.display), 0, WL_EVENT_READABLE,
                       &OnStdin, nullptr);
  compositor.drip_timer =
      wl_event_loop_add_timer(wl_display_get_event_loop(compositor.display), &OnDrip, nullptr);
  wl_event_source_timer_update(compositor.drip_timer, 100);
  Say("ready");
  wl_display_run(compositor.display);
  wl_display_destroy_clients(compositor.display);
  wl_display_destroy(compositor.display);
  return 0;
}
