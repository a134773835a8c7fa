#!/usr/bin/env bash
# Rules of the program's QML that the QML engine does not check.
#  1. Screens never reach up to the root: only the shell (core/) names AppRoot; screens are handed
#     what they need as properties.
#  2. Every length is UiScale.px(base), UiScale.unscaled(pixels) or derived from other lengths: a bare
#     number (other than 0) bound to a length property, alone, as a branch of a condition or added to
#     or taken from a length, fails. Factors (2 * gap, width * 0.27) and font letter spacing pass. The
#     window's own title bar (core/WindowFrame.qml) is window chrome outside the design canvas and is
#     not checked. One-line bindings and the property groups written on one line are checked.
# Usage: check-qml-rules.sh <app folder>
set -euo pipefail
app="${1:?app folder}"
cd "$app"
failed=0

if hits=$(grep -rnE --include='*.qml' '\bAppRoot\b' . | grep -v '^\./core/' | grep -vE '^[^:]+:[0-9]+:\s*//'); then
  echo "screen QML naming AppRoot (hand it what it needs as a property instead):"
  echo "$hits" | sed 's/^/  /'
  failed=1
fi

hits=$(find . -name '*.qml' ! -path './core/WindowFrame.qml' -print0 | sort -z | xargs -0 perl -ne '
  BEGIN { $len = qr/^(?:x|y|(?:[\w.]*?)(?:[wW]idth|[hH]eight|[mM]argins?|[pP]adding|[sS]pacing|[rR]adius|[sS]ize|[iI]nset\w*|[oO]ffset|[gG]ap|[iI]ndent|[lL]ift|[tT]hickness))$/; }
  my $line = $_;
  chomp $line;
  # Drop a trailing comment (not one inside a string) and string literals.
  $line =~ s/"(?:[^"\\]|\\.)*"/""/g;
  $line =~ s/\/\/.*$//;
  for my $piece (split /[;{}]/, $line) {
    next unless $piece =~ /^\s*(?:readonly\s+)?(?:property\s+[\w<>]+\s+)?([\w.]+)\s*:\s*(.+?)\s*$/;
    my ($name, $expr) = ($1, $2);
    next unless $name =~ $len;
    next if $name =~ /^(?:decode\w*|sourceSize\w*|minimumSize|font\.letterSpacing|letterSpacing|lineHeight)$/;
    # The arguments of UiScale calls are base values.
    1 while $expr =~ s/UiScale\.\w+\((?:[^()]|\((?:[^()])*\))*\)/U/g;
    # A spacer in a column: one pixel wide, so that the column lays it out.
    next if $name eq "width" && $expr eq "1" && $line =~ /^\s*Item\s*\{/;
    # A number other than 0 and other than a rounding allowance below 0.1.
    my $num = qr/(?<![\w.])(?!0(?:\.0+)?(?![\w.])|0\.0\d*(?![\w.]))\d+(?:\.\d+)?(?![\w.])/;
    my $bad = 0;
    # Alone.
    $bad ||= $expr =~ /^-?\s*$num$/;
    # Added to or taken from something, and not a factor of it.
    $bad ||= $expr =~ /(?:^|[\w)\]]\s*)[-+]\s*$num(?!\s*[*\/])/;
    $bad ||= $expr =~ /(?<![*\/]\s)(?<![*\/])$num\s*[-+]\s*(?!\d)/;
    # A branch of a condition at the top level of the binding.
    while ($expr =~ /[?:]\s*$num\s*(?=$|:)/g) {
      my $before = substr($expr, 0, $-[0]);
      $bad = 1 if ($before =~ tr/(//) == ($before =~ tr/)//);
    }
    print "  $ARGV:$.: $_" if $bad;
  } continue { close ARGV if eof; }
' 2>&1 || true)
if [[ -n "$hits" ]]; then
  echo "raw lengths in QML (use UiScale.px(base), or UiScale.unscaled for a stated unscaled width):"
  echo "$hits"
  failed=1
fi

if [[ $failed == 0 ]]; then
  echo "QML rules hold ($(find . -name '*.qml' | wc -l) files)"
fi
exit $failed
