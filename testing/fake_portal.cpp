// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in for the desktop portal's file chooser, for the tests: it takes
// the portal's name on the session bus, says "owned" on its output, answers
// one OpenFile with the request's path, reports what it was asked on its
// output, sends the given answer as the request's Response and ends.
//   fake_portal cancel      the person closed the chooser
//   fake_portal URI         the folder chosen, as a URI
//   fake_portal other PATH  an older portal's path of its own, then the URI
#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Asked {
    std::string title;
    std::string token;
    std::string current_folder;
    bool directory = false;
    bool modal = false;
};

void read_options(DBusMessageIter* options, Asked* asked) {
    while (dbus_message_iter_get_arg_type(options) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry;
        DBusMessageIter value;
        dbus_message_iter_recurse(options, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &value);
        const int type = dbus_message_iter_get_arg_type(&value);
        if (std::strcmp(key, "handle_token") == 0 && type == DBUS_TYPE_STRING) {
            const char* token = nullptr;
            dbus_message_iter_get_basic(&value, &token);
            asked->token = token;
        } else if ((std::strcmp(key, "directory") == 0 || std::strcmp(key, "modal") == 0) &&
                   type == DBUS_TYPE_BOOLEAN) {
            dbus_bool_t flag = FALSE;
            dbus_message_iter_get_basic(&value, &flag);
            (std::strcmp(key, "directory") == 0 ? asked->directory : asked->modal) = flag != 0;
        } else if (std::strcmp(key, "current_folder") == 0 && type == DBUS_TYPE_ARRAY) {
            DBusMessageIter bytes;
            dbus_message_iter_recurse(&value, &bytes);
            const char* data = nullptr;
            int size = 0;
            dbus_message_iter_get_fixed_array(&bytes, &data, &size);
            asked->current_folder.assign(data, static_cast<size_t>(size));
        }
        dbus_message_iter_next(options);
    }
}

std::string request_path(const char* sender, const std::string& token) {
    std::string name = sender + 1;  // without its ':'
    for (char& c : name)
        if (c == '.') c = '_';
    return "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
}

// Sends Response(code, {"uris": [uri]}) on the request's path.
// Sent to the caller alone when `to` is given: the caller watches a path it
// learns only from the reply, and a broadcast could pass before it does.
bool respond(DBusConnection* bus, const std::string& path, dbus_uint32_t code, const char* uri, const char* to) {
    DBusMessage* signal = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
    if (to != nullptr) dbus_message_set_destination(signal, to);
    DBusMessageIter args;
    DBusMessageIter results;
    DBusMessageIter entry;
    DBusMessageIter variant;
    DBusMessageIter uris;
    const char* key = "uris";
    dbus_message_iter_init_append(signal, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &code);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &results);
    if (uri != nullptr) {
        dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
        dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &uri);
        dbus_message_iter_close_container(&variant, &uris);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&results, &entry);
    }
    dbus_message_iter_close_container(&args, &results);
    const bool sent = dbus_connection_send(bus, signal, nullptr) != 0;
    dbus_message_unref(signal);
    return sent;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const bool cancel = std::strcmp(argv[1], "cancel") == 0;
    const bool other = std::strcmp(argv[1], "other") == 0 && argc == 4;
    const char* uri = other ? argv[3] : argv[1];
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) return 1;
    if (dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        return 1;
    std::printf("owned\n");
    std::fflush(stdout);
    while (dbus_connection_read_write(bus, -1)) {
        for (DBusMessage* call = dbus_connection_pop_message(bus); call != nullptr;
             call = dbus_connection_pop_message(bus)) {
            if (!dbus_message_is_method_call(call, "org.freedesktop.portal.FileChooser", "OpenFile")) {
                dbus_message_unref(call);
                continue;
            }
            Asked asked;
            DBusMessageIter args;
            dbus_message_iter_init(call, &args);
            dbus_message_iter_next(&args);  // the parent window
            const char* title = nullptr;
            dbus_message_iter_get_basic(&args, &title);
            asked.title = title;
            dbus_message_iter_next(&args);
            DBusMessageIter options;
            dbus_message_iter_recurse(&args, &options);
            read_options(&options, &asked);
            const std::string path = other ? std::string(argv[2])
                                           : request_path(dbus_message_get_sender(call), asked.token);
            DBusMessage* reply = dbus_message_new_method_return(call);
            const char* handle = path.c_str();
            dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
            dbus_connection_send(bus, reply, nullptr);
            dbus_message_unref(reply);
            const std::string caller = dbus_message_get_sender(call);
            dbus_message_unref(call);
            std::printf("title=%s directory=%d modal=%d current_folder=%s token=%s\n", asked.title.c_str(),
                        asked.directory ? 1 : 0, asked.modal ? 1 : 0, asked.current_folder.c_str(),
                        asked.token.c_str());
            std::fflush(stdout);
            const bool sent = respond(bus, path, cancel ? 1 : 0, cancel ? nullptr : uri,
                                      other ? caller.c_str() : nullptr);
            dbus_connection_flush(bus);
            return sent ? 0 : 1;
        }
    }
    return 1;
}
