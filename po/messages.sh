#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The programs' messages outside the screens, gathered from the sources into
# the template, and the French catalogue kept in step with it.
#   messages.sh update SOURCE_DIR   rewrites the template and merges fr.po
#   messages.sh check SOURCE_DIR    fails when the template is out of step
#                                   with the sources or a message has no French
set -eu
mode=$1
source_dir=$(cd "$2" && pwd)
po=$source_dir/po
domain=kestravol-installer
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The template as the sources have it now. No line numbers and a sorted
# order, so that code moved about leaves it alone; the creation date is
# dropped, so that an unchanged template is the same file.
gather() {
    (cd "$source_dir" &&
        find host programs tools -name '*.cpp' ! -name '*_test.cpp' ! -name '*_bench.cpp' | LC_ALL=C sort >"$tmp/sources")
    (cd "$source_dir" &&
        xgettext --force-po --language=C++ --from-code=UTF-8 --keyword=tr --keyword=tr_noop --keyword=trn:1,2 \
            --flag=tr:1:pass-c-format --flag=trn:1:pass-c-format --flag=trn:2:pass-c-format --flag=formatted:1:c-format \
            --add-comments=TRANSLATORS: --no-location --sort-output --no-wrap \
            --package-name="$domain" --msgid-bugs-address=maintainers@kestravol.org \
            --files-from="$tmp/sources" -o "$tmp/code.pot" &&
        xgettext --force-po --language=Desktop --from-code=UTF-8 --no-location --sort-output --no-wrap --omit-header \
            packaging/org.kestravol.DataDiskInstaller.desktop.in -o "$tmp/desktop.pot" &&
        xgettext --force-po --its=/usr/share/gettext/its/metainfo.its --from-code=UTF-8 --no-location --sort-output \
            --no-wrap --omit-header packaging/org.kestravol.DataDiskInstaller.metainfo.xml.in -o "$tmp/metainfo.pot")
    msgcat --use-first --no-location --sort-output --no-wrap "$tmp/code.pot" "$tmp/desktop.pot" "$tmp/metainfo.pot" |
        sed -e '/^"POT-Creation-Date: /d' -e 's/^"Content-Type: text\/plain; charset=CHARSET\\n"$/"Content-Type: text\/plain; charset=UTF-8\\n"/' \
            >"$tmp/$domain.pot"
}

# The French catalogue merged with the template, into $tmp/fr.po; a message
# gone from the sources leaves nothing behind.
merge() {
    msgmerge --quiet --no-location --sort-output --no-wrap --no-fuzzy-matching \
        "$po/fr.po" "$tmp/$domain.pot" -o "$tmp/merged.po"
    msgattrib --no-obsolete --no-wrap --sort-output "$tmp/merged.po" -o "$tmp/fr.po"
}

gather
case $mode in
update)
    cmp -s "$tmp/$domain.pot" "$po/$domain.pot" || cp "$tmp/$domain.pot" "$po/$domain.pot"
    merge
    cmp -s "$tmp/fr.po" "$po/fr.po" || cp "$tmp/fr.po" "$po/fr.po"
    msgfmt --check --statistics -o /dev/null "$po/fr.po"
    ;;
check)
    if ! cmp -s "$tmp/$domain.pot" "$po/$domain.pot"; then
        echo "po/$domain.pot is out of step with the sources (run make po):"
        diff -u "$po/$domain.pot" "$tmp/$domain.pot" || true
        exit 1
    fi
    merge
    msgfmt --check -o /dev/null "$tmp/fr.po"
    missing=$(msgattrib --untranslated --no-obsolete --no-wrap "$tmp/fr.po"; msgattrib --only-fuzzy --no-obsolete --no-wrap "$tmp/fr.po")
    if [ -n "$missing" ]; then
        echo "messages without French in po/fr.po (translate them, then run make po):"
        echo "$missing"
        exit 1
    fi
    if ! cmp -s "$tmp/fr.po" "$po/fr.po"; then
        echo "po/fr.po is not merged with the template (run make po):"
        diff -u "$po/fr.po" "$tmp/fr.po" || true
        exit 1
    fi
    echo "every message has its French"
    ;;
*)
    echo "usage: messages.sh update|check SOURCE_DIR" >&2
    exit 2
    ;;
esac
