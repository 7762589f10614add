// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop_portal.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Asks the desktop's portal, over the D-Bus session bus, to let the person pick a folder, and
// turns the answer into a local path. Both public functions open a connection of their own and
// check that the portal is running or can be started. The choice then takes a fixed order: work
// out the request's path, subscribe to its Response signal, send OpenFile, wait for the signal,
// decode the URI in it. Subscribing first matters, since an answer sent before the match rule
// exists would never arrive.
constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* REQUEST_INTERFACE = "org.freedesktop.portal.Request";

// A private connection, closed at the end: the program keeps no bus open
// after the chooser, and no other part of it shares this one.
struct Bus {
    // Stays null until open_session_bus sets it. A connection that opened but failed to register
    // is still closed by the destructor.
    DBusConnection* connection = nullptr;
    Bus() = default;
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
    ~Bus() {
        if (connection == nullptr) return;
        // A private connection has to be closed before its last reference goes; dropping the
        // reference alone does not close it.
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};

// Pairs dbus_error_init with dbus_error_free, so that a return from the middle of a function leaks
// no error text. Freeing an error that was never set does nothing.
struct Error {
    DBusError error;
    Error() { dbus_error_init(&error); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    ~Error() { dbus_error_free(&error); }
    bool set() const { return dbus_error_is_set(&error) != 0; }
};

// Takes over the caller's reference and drops it at the end of the scope. Null is allowed, so a
// failed call's result can be wrapped first and tested afterwards.
struct Message {
    DBusMessage* message = nullptr;
    explicit Message(DBusMessage* held) : message(held) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    ~Message() {
        if (message != nullptr) dbus_message_unref(message);
    }
};

// The session bus's address as the environment gives it, else the usual
// socket in the runtime directory. Nothing is started to find one: libdbus's
// own lookup may launch a bus of its own on X11.
std::string session_bus_address() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The value must be an absolute path; an unset, empty or relative one gives no address.
    if (runtime == nullptr || *runtime != '/') return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st;
    if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
    // With XDG_RUNTIME_DIR at /run/user/1000 this gives unix:path=/run/user/1000/bus.
    return "unix:path=" + socket;
}

bool open_session_bus(Bus* bus) {
    const std::string address = session_bus_address();
    if (address.empty()) return false;
    Error error;
    bus->connection = dbus_connection_open_private(address.c_str(), &error.error);
    if (bus->connection == nullptr) return false;
    // Losing the bus must not end the process; wait_for_response reports it as a failed choice
    // instead.
    dbus_connection_set_exit_on_disconnect(bus->connection, FALSE);
    // Registering is what gives the connection its unique name, which request_path needs, and the
    // bus accepts no other calls before it.
    return dbus_bus_register(bus->connection, &error.error) != 0;
}

// Calls one of the bus's own methods that takes nothing or one name.
DBusMessage* call_bus(DBusConnection* connection, const char* method, const char* name) {
    DBusMessage* call = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                     method);
    if (call == nullptr) return nullptr;
    // libdbus takes a string argument by the address of its pointer, hence &name.
    if (name != nullptr && !dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
        dbus_message_unref(call);
        return nullptr;
    }
    Error error;
    // An error reply also comes back as null, so callers need only the one test. A reply that is
    // not null belongs to the caller.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, DBUS_TIMEOUT_USE_DEFAULT,
                                                                   &error.error);
    dbus_message_unref(call);
    return reply;
}

// Two questions, because a portal that is not running yet may still be started by the bus on the
// first call to it: does the name have an owner, and if not, is it among the names that can be
// activated?
bool portal_on_bus(DBusConnection* connection) {
    {
        const Message reply(call_bus(connection, "NameHasOwner", PORTAL_NAME));
        dbus_bool_t owned = FALSE;
        Error error;
        if (reply.message != nullptr &&
            dbus_message_get_args(reply.message, &error.error, DBUS_TYPE_BOOLEAN, &owned, DBUS_TYPE_INVALID) &&
            owned)
            return true;
    }
    const Message reply(call_bus(connection, "ListActivatableNames", nullptr));
    if (reply.message == nullptr) return false;
    DBusMessageIter args;
    DBusMessageIter names;
    if (!dbus_message_iter_init(reply.message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return false;
    dbus_message_iter_recurse(&args, &names);
    while (dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING) {
        const char* name = nullptr;
        // The text belongs to the reply, so it may be used only while that message is held.
        dbus_message_iter_get_basic(&names, &name);
        if (std::strcmp(name, PORTAL_NAME) == 0) return true;
        dbus_message_iter_next(&names);
    }
    return false;
}

// The path the portal gives the request: the caller's unique name without
// its ':' and with '_' for '.', then the token.
std::string request_path(const char* unique_name, const std::string& token) {
    // For example ":1.42" and the token "kest900_0" give
    // /org/freedesktop/portal/desktop/request/1_42/kest900_0.
    std::string sender = unique_name != nullptr ? unique_name : "";
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.') c = '_';
    return std::string(PORTAL_PATH) + "/request/" + sender + "/" + token;
}

bool watch_responses(DBusConnection* connection, const std::string& path) {
    const std::string rule = std::string("type='signal',sender='") + PORTAL_NAME + "',interface='" +
                             REQUEST_INTERFACE + "',member='Response',path='" + path + "'";
    Error error;
    // Passing an error makes libdbus wait for the bus to confirm the rule. With null it would
    // return at once, and a refused rule would go unnoticed.
    dbus_bus_add_match(connection, rule.c_str(), &error.error);
    return !error.set();
}

// Opens the entry, writes its key and opens the variant for its value. The caller supplies both
// iterators because they must live until close_entry closes them, innermost first.
bool open_entry(DBusMessageIter* dict, DBusMessageIter* entry, DBusMessageIter* variant, const char* key,
                const char* signature) {
    return dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, entry) &&
           dbus_message_iter_append_basic(entry, DBUS_TYPE_STRING, &key) &&
           dbus_message_iter_open_container(entry, DBUS_TYPE_VARIANT, signature, variant);
}

bool close_entry(DBusMessageIter* dict, DBusMessageIter* entry, DBusMessageIter* variant) {
    return dbus_message_iter_close_container(entry, variant) && dbus_message_iter_close_container(dict, entry);
}

// `value` points to the value itself: for a string that is the address of a const char*, for a
// boolean the address of a dbus_bool_t.
bool append_basic_entry(DBusMessageIter* dict, const char* key, int type, const void* value) {
    // A basic type's code is also its signature character, so DBUS_TYPE_STRING becomes "s".
    const char signature[2] = {static_cast<char>(type), '\0'};
    DBusMessageIter entry;
    DBusMessageIter variant;
    return open_entry(dict, &entry, &variant, key, signature) &&
           dbus_message_iter_append_basic(&variant, type, value) && close_entry(dict, &entry, &variant);
}

// The folder to start in goes as bytes ending in a NUL, as the portal wants.
bool append_bytes_entry(DBusMessageIter* dict, const char* key, const std::string& text) {
    DBusMessageIter entry;
    DBusMessageIter variant;
    DBusMessageIter bytes;
    // The array call wants the address of a pointer to the bytes. The length passed is size() + 1,
    // to take in the NUL that c_str() supplies: "/mnt" goes out as 5 bytes.
    const char* data = text.c_str();
    return open_entry(dict, &entry, &variant, key, "ay") &&
           dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "y", &bytes) &&
           dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data,
                                                static_cast<int>(text.size() + 1)) &&
           dbus_message_iter_close_container(&variant, &bytes) && close_entry(dict, &entry, &variant);
}

DBusMessage* open_file_call(const std::string& title, const std::string& start, const std::string& token) {
    DBusMessage* call = dbus_message_new_method_call(PORTAL_NAME, PORTAL_PATH,
                                                     "org.freedesktop.portal.FileChooser", "OpenFile");
    if (call == nullptr) return nullptr;
    const char* parent = "";
    const char* title_text = title.c_str();
    const char* token_text = token.c_str();
    // A dbus_bool_t is 32 bits wide; libdbus would read past the end of a C++ bool.
    const dbus_bool_t yes = TRUE;
    DBusMessageIter args;
    DBusMessageIter options;
    dbus_message_iter_init_append(call, &args);
    // The order is that of OpenFile's arguments: parent window, title, options. The chain stops at
    // the first append that fails, and the half-built message is then dropped. With no start
    // folder, the current_folder option is left out.
    const bool built = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent) &&
                       dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title_text) &&
                       dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options) &&
                       append_basic_entry(&options, "handle_token", DBUS_TYPE_STRING, &token_text) &&
                       append_basic_entry(&options, "directory", DBUS_TYPE_BOOLEAN, &yes) &&
                       append_basic_entry(&options, "modal", DBUS_TYPE_BOOLEAN, &yes) &&
                       (start.empty() || append_bytes_entry(&options, "current_folder", start)) &&
                       dbus_message_iter_close_container(&args, &options);
    if (!built) {
        dbus_message_unref(call);
        return nullptr;
    }
    return call;
}

// The first of the results' "uris", if there is one.
bool first_uri(DBusMessageIter* results, std::string* uri) {
    while (dbus_message_iter_get_arg_type(results) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(results, &entry);
        const char* key = nullptr;
        if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
            dbus_message_iter_get_basic(&entry, &key);
            // The iterator stands on the key, and dbus_message_iter_next moves it to the value, so
            // this order of tests is needed.
            if (std::strcmp(key, "uris") == 0 && dbus_message_iter_next(&entry) &&
                dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_VARIANT) {
                DBusMessageIter variant;
                DBusMessageIter uris;
                dbus_message_iter_recurse(&entry, &variant);
                if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) return false;
                dbus_message_iter_recurse(&variant, &uris);
                // An empty list has no string at this point and counts as no URI.
                if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return false;
                const char* text = nullptr;
                dbus_message_iter_get_basic(&uris, &text);
                *uri = text;
                return true;
            }
        }
        dbus_message_iter_next(results);
    }
    return false;
}

// Reads the signal's two arguments, a response code and a dictionary of results. `folder` is
// written only when the answer is PORTAL_CHOSEN.
PortalAnswer answer_of(DBusMessage* response, std::string* folder) {
    DBusMessageIter args;
    DBusMessageIter results;
    if (!dbus_message_iter_init(response, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32)
        return PORTAL_FAILED;
    dbus_uint32_t code = 0;
    dbus_message_iter_get_basic(&args, &code);
    // Code 1 is the person's cancel and is settled before the results are looked at. Of the other
    // codes only 0 goes on; the rest are failures.
    if (code == 1) return PORTAL_CANCELLED;
    if (code != 0 || !dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return PORTAL_FAILED;
    dbus_message_iter_recurse(&args, &results);
    std::string uri;
    std::string path;
    // A chosen folder that has no local path, such as one on a named remote host, ends as
    // PORTAL_FAILED too.
    if (!first_uri(&results, &uri) || !path_of_file_uri(uri, &path)) return PORTAL_FAILED;
    *folder = path;
    return PORTAL_CHOSEN;
}

// Waits for the portal's answer on either path, for as long as the person
// takes; a closed bus ends the wait.
PortalAnswer wait_for_response(DBusConnection* connection, const std::string& portal, const std::string& asked,
                               const std::string& given, std::string* folder) {
    for (;;) {
        // The queue is emptied before the socket is read: the signal may already have been queued
        // while the OpenFile call was blocking, and reading first could then wait for ever.
        const Message message(dbus_connection_pop_message(connection));
        if (message.message == nullptr) {
            // The -1 waits without a time limit. False means the connection is gone; otherwise the
            // loop looks at the queue again.
            if (!dbus_connection_read_write(connection, -1)) return PORTAL_FAILED;
            continue;
        }
        // libdbus puts this signal in the queue itself when the connection drops; it does not come
        // from the bus.
        if (dbus_message_is_signal(message.message, DBUS_INTERFACE_LOCAL, "Disconnected")) return PORTAL_FAILED;
        if (!dbus_message_is_signal(message.message, REQUEST_INTERFACE, "Response")) continue;
        const char* sender = dbus_message_get_sender(message.message);
        const char* path = dbus_message_get_path(message.message);
        // `portal` is the unique name that answered the call, since signals carry the sender's
        // unique name and not the well-known one used in the match rule.
        if (sender == nullptr || portal != sender || path == nullptr || (asked != path && given != path)) continue;
        return answer_of(message.message, folder);
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool path_of_file_uri(std::string_view uri, std::string* path) {
    constexpr std::string_view SCHEME = "file://";
    if (uri.size() < SCHEME.size()) return false;
    // The scheme may be in either case. The cast to unsigned char is needed because tolower is
    // undefined for negative values.
    for (size_t i = 0; i < SCHEME.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(uri[i]))) != SCHEME[i]) return false;
    uri.remove_prefix(SCHEME.size());
    const size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && host != "localhost") return false;
    uri.remove_prefix(slash);
    std::string decoded;
    for (size_t i = 0; i < uri.size(); ++i) {
        const char c = uri[i];
        // Unescaped, these begin a query or a fragment; in a file name they arrive as %3F and %23.
        if (c == '?' || c == '#') return false;
        if (c != '%') {
            decoded += c;
            continue;
        }
        // Both digits must be there: with "%4" at the end, i + 2 equals the size and the URI is
        // refused.
        if (i + 2 >= uri.size()) return false;
        const int high = hex_digit(uri[i + 1]);
        const int low = hex_digit(uri[i + 2]);
        // %00 is refused as well, since a NUL would cut the path short in calls that take C
        // strings.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        // %2F gives (2 << 4) | 15 = 47, a slash. Bytes are decoded singly, so a UTF-8 character of
        // several bytes comes out whole.
        decoded += static_cast<char>((high << 4) | low);
        i += 2;
    }
    *path = decoded;
    return true;
}

// Shows nothing and does not start the portal; the connection made for the question is closed on
// return.
bool desktop_portal_found() {
    Bus bus;
    return open_session_bus(&bus) && portal_on_bus(bus.connection);
}

PortalAnswer portal_choose_folder(const std::string& title, const std::string& start, std::string* folder) {
    Bus bus;
    if (!open_session_bus(&bus) || !portal_on_bus(bus.connection)) return PORTAL_FAILED;
    // A token of this process's own and of this call, so that no two
    // requests share a path.
    static unsigned asked_before = 0;
    // Process 900 gets kest900_0, then kest900_1. Letters, digits and underscores are all that an
    // element of an object path may hold.
    const std::string token = "kest" + std::to_string(getpid()) + "_" + std::to_string(asked_before++);
    const std::string asked = request_path(dbus_bus_get_unique_name(bus.connection), token);
    if (!watch_responses(bus.connection, asked)) return PORTAL_FAILED;
    const Message call(open_file_call(title, start, token));
    if (call.message == nullptr) return PORTAL_FAILED;
    Error error;
    // This reply brings only the request's path, not the folder. It must stay in scope while
    // `given` and `portal` are in use, as both point into it.
    const Message reply(dbus_connection_send_with_reply_and_block(bus.connection, call.message,
                                                                  DBUS_TIMEOUT_USE_DEFAULT, &error.error));
    const char* given = nullptr;
    if (reply.message == nullptr ||
        !dbus_message_get_args(reply.message, &error.error, DBUS_TYPE_OBJECT_PATH, &given, DBUS_TYPE_INVALID))
        return PORTAL_FAILED;
    const char* portal = dbus_message_get_sender(reply.message);
    if (portal == nullptr) return PORTAL_FAILED;
    // An older portal may name a path of its own: its answer comes there.
    if (asked != given && !watch_responses(bus.connection, given)) return PORTAL_FAILED;
    return wait_for_response(bus.connection, portal, asked, given, folder);
}

// The values are matched to PortalModule's members by position, so the order here must follow that
// type's declaration.
const PortalModule KEST_PORTAL_MODULE = {desktop_portal_found, portal_choose_folder};
