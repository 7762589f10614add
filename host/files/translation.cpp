// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/translation.h"

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/files/translation_rule.h"

namespace {

constexpr const char* text_domain = "kestravol-installer";

bool is_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The catalogues lie beside the program in the build tree (locale/) and in
// PREFIX/share/locale once installed; both are found from where the program
// is, so that a moved installation or a staged package still finds its own.
std::string catalogue_directory() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    std::string dir(self, static_cast<size_t>(length));
    dir.erase(dir.rfind('/') + 1);
    std::string beside = dir + "locale";
    if (is_file(beside + "/fr/LC_MESSAGES/" + text_domain + ".mo")) return beside;
    return dir + "../share/locale";
}

}  // namespace

void start_translation() {
    // The messages' category alone: under a UTF-8 character type SDL's X11
    // window hands the keys to the desktop's input method, and real key
    // presses no longer reach the screens as they do in the C locale. With
    // the output bound to UTF-8 below, gettext needs no more.
    // A locale that is not installed leaves the messages in English.
    static_cast<void>(std::setlocale(LC_MESSAGES, ""));
    if (const std::string dir = catalogue_directory(); !dir.empty()) bindtextdomain(text_domain, dir.c_str());
    // The message boxes and the terminals of today take UTF-8, whatever the
    // locale's own character set.
    bind_textdomain_codeset(text_domain, "UTF-8");
}

const char* tr(const char* text) { return dgettext(text_domain, text); }

const char* trn(const char* singular, const char* plural, uint32_t count) {
    return dngettext(text_domain, singular, plural, count);
}

bool messages_in_french() {
    return french_by_gettext_rule(std::setlocale(LC_MESSAGES, nullptr), std::getenv("LANGUAGE"));
}
