#!/bin/sh
# Moves the callers of the family file's state onto store::session().
# Idempotent: a second run changes nothing. Run from the top of the tree:
#   tools/reshape-session.sh [folder...]
set -eu
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- album queries import store tests bench fuzz tools/sample family dialogs site main.cpp

files=$(for f in "$@"; do [ -e "$f" ] && find "$f" -type f \( -name '*.cpp' -o -name '*.h' \); done |
        grep -v -e '^store/session\.' -e '^store/globals\.h$' || true)
[ -n "$files" ] || exit 0

# shellcheck disable=SC2086
before=$(md5sum $files)
# shellcheck disable=SC2086
perl -0pi -e '
    my $members = qr/cnnFamilyFile|catFamilyFile|strFamilyFilePath|strOpenFamilyFilePath|blnFamilyFileOpen|blnOpeningFamilyFile|rstIndex|rstIndi|rstPreV2Indi|rstPreV2Pic2Person|rstMatchingNames/;
    my $matching = qr/rstIndi|rstPreV2Indi|rstPreV2Pic2Person|rstMatchingNames/;
    my $file = $ARGV;

    s{#include "store/globals\.h"}{#include "store/session.h"}g;
    # The window hooks of the store became notices the windows subscribe to.
    s{#include "store/frontend\.h"}{#include "store/session.h"}g;
    s{\bstore::frontend\(\)\.(\w+)\(\)}{store::session().notices.$1()}g;
    # One TwipsPerPixel for the whole program.
    s{\b(?:platform::forms::)?FlexGrid::TwipsPerPixel\b}{platform::TwipsPerPixel}g;
    # One clock that tests can fix.
    if ($file !~ m{^(tests|bench|fuzz)/} && s{\bQDateTime::currentDateTime\(\)}{platform::app::currentDateTime()}g
        + s{\bQDate::currentDate\(\)}{platform::app::currentDate()}g) {
        s{^((?:.*\n)*?#include "[^"]+"\n(?:.*\n)*?)(#include "(?:platform|store)/)}{$1#include "platform/app/clock.h"\n$2}m
            or s{^(#include "(?:platform|store)/)}{#include "platform/app/clock.h"\n$1}m
            unless /#include "platform\/app\/clock\.h"/;
    }
    # The no-date code is the one of the store.
    if (s{^const QString NoDate = QStringLiteral\("999999999"\);\n}{}m) {
        $_ = rewrite($_, qr/NoDate/, "store::");
        s{\bstore::NoDate\b}{store::NoDateCode}g;
        s{^(#include "(?:platform|store)/)}{#include "store/datecode.h"\n$1}m
            unless /#include "store\/datecode\.h"/;
    }
    # The windows of the importers have a library of their own.
    s{#include "import/(frm\w+\.h)"}{#include "import/windows/$1"}g;

    # The declarations that stood for the members.
    s{^(?:extern |inline )?const std::shared_ptr<(?:platform::ado::)?Recordset> &?(?:$matching|rstIndex)\b[^;\n]*;\n}{}mg;
    s{^using store::rstIndex;\n}{}mg and $file .= "#bare-index";

    # Qualified names.
    s{\bstore::($members)\b}{store::session().$1}g;
    s{\bimport::($matching)\b}{store::session().$1}g;

    # Bare names: the store speaks of its own session, the importers and the
    # files that imported the index by a using-declaration of the store one.
    my $bare;
    if ($file =~ m{^store/}) { $bare = $members; $_ = rewrite($_, $bare, "session()."); }
    elsif ($file =~ m{^import/}) { $_ = rewrite($_, $matching, "store::session()."); }
    $_ = rewrite($_, qr/rstIndex/, "store::session().") if $file =~ /#bare-index$/;

    # The table creators name the catalog they create into.
    s{\bstore::(Create\w+Table)\(\)}{store::$1(store::session().catFamilyFile)}g;

    sub rewrite {
        my ($text, $names, $prefix) = @_;
        my @out;
        for my $line (split /^/, $text) {
            if ($line =~ m{^\s*(//|\*|/\*)}) { push @out, $line; next; }
            my ($code, $comment, $end) = $line =~ m{^([^\n]*?)(//[^\n]*)?(\n?)\z};
            $comment //= "";
            $code =~ s{(?<![\w.:>])($names)\b(?!\s*\()}{$prefix$1}g;
            push @out, $code . $comment . $end;
        }
        return join "", @out;
    }
' $files

# The lines that grew are wrapped as the rest of the tree is.
changed=$(echo "$before" | md5sum --quiet -c - 2>/dev/null | sed -n 's/: FAILED$//p' || true)
# shellcheck disable=SC2086
[ -z "$changed" ] || clang-format -i $changed
