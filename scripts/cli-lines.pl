#!/usr/bin/perl
# Writes COUNT random input lines for zembra-cli's batch mode MODE (decimal,
# hex or memory) to standard output, the same lines for the same SEED on
# every machine. The lines mix what converts with what does not: both
# widths' patterns, every range of decimal exponents, blanks, wrong lengths,
# stray characters, the odd very long line, and CR LF line ends now and
# then.
#   perl scripts/cli-lines.pl decimal 1000000 1 > lines.txt
use strict;
use warnings;

my ($mode, $count, $seed) = @ARGV;
die "usage: cli-lines.pl decimal|hex|memory COUNT SEED\n"
  unless defined $seed && $mode =~ /^(decimal|hex|memory)$/;
srand($seed);
binmode STDOUT;

sub pick { return $_[int(rand(@_))]; }
sub digits { my $n = shift; return join '', map { int(rand(10)) } 1 .. $n; }
sub hex_digits {
  my $n = shift;
  return join '', map { pick(qw(0 1 2 3 4 5 6 7 8 9 A B C D E F a b c d e f)) } 1 .. $n;
}
sub blanks { return ' ' x pick(0, 0, 0, 0, 1, 2); }

# One character somewhere in the text replaced by one that does not belong.
sub spoil {
  my $text = shift;
  my $at = int(rand(length($text) + 1));
  substr($text, $at, $at < length($text) ? 1 : 0) = pick('X', ',', '-', '+', '.', 'G', ' ', "\t", "\r", '#', "\x1A");
  return $text;
}

sub decimal_line {
  my $r = rand();
  return '' if $r < 0.01;
  return pick('INF', 'NAN', '-', '+', '.', '-.', 'E', '1E', '1E+', '0x10', '1e-', '  ') if $r < 0.03;
  if ($r < 0.0301) {
    # Longer than the batch reader holds whole: streamed and condensed.
    return digits(1 + int(rand(30))) . '.' . digits(66000 + int(rand(5000)));
  }
  my $sign = pick('', '', '', '-', '+');
  my $int = digits(int(rand(21)));
  my $frac = rand() < 0.6 ? '.' . digits(int(rand(21))) : '';
  $int = '1' if $int eq '' && $frac eq '';
  my $exp = '';
  my $e = rand();
  if ($e < 0.5) {
    $exp = pick('E', 'e') . pick('', '+', '-') . int(rand(40));
  } elsif ($e < 0.8) {
    $exp = pick('E', 'e') . pick('', '+', '-') . int(rand(340));
  } elsif ($e < 0.85) {
    $exp = pick('E', 'e') . pick('', '+', '-') . pick('0', '00', '') . int(rand(5100));
  }
  if (rand() < 0.02) {
    # Long mantissas: digits past the nineteenth cost one rounding each.
    $int = digits(20 + int(rand(60)));
  }
  my $text = $sign . $int . $frac . $exp;
  $text = spoil($text) if rand() < 0.05;
  return blanks() . $text . blanks();
}

# Exponent fields worth reaching more often than random bits do: zero
# (subnormals), all ones (infinities and NaNs) and their neighbours.
sub hex_pattern {
  my $digits = shift;
  my $text = hex_digits($digits);
  if (rand() < 0.2) {
    my @heads = $digits == 8
      ? qw(7F8 FF8 7F0 000 800 7FC FFC 008 3F8 4B0)
      : qw(7FF FFF 7FE 000 800 001 3FF 433 434 FFE);
    substr($text, 0, 3) = pick(@heads);
  }
  $text = lc $text if rand() < 0.1;
  return $text;
}

sub hex_line {
  my $r = rand();
  return '' if $r < 0.01;
  my $digits = pick(8, 8, 16, 16, 16);
  $digits += pick(-1, 1) if $r < 0.04;
  my $text = hex_pattern($digits);
  $text = spoil($text) if rand() < 0.03;
  return rand() < 0.05 ? blanks() . $text . blanks() : $text;
}

sub memory_line {
  my $r = rand();
  return '' if $r < 0.01;
  my $bytes = pick(4, 4, 8, 8, 8);
  $bytes += pick(-1, 1) if $r < 0.04;
  my @pairs = unpack('(A2)*', hex_pattern(2 * $bytes));
  @pairs = reverse @pairs;    # least significant first, as a memory dump shows them
  my $gap = pick('', ' ', ' ', '  ');
  my $text = join $gap, @pairs;
  $text = spoil($text) if rand() < 0.03;
  return blanks() . $text . blanks();
}

my %line = (decimal => \&decimal_line, hex => \&hex_line, memory => \&memory_line);
for (1 .. $count) {
  my $text = $line{$mode}->();
  $text .= "\r" if rand() < 0.1;
  print $text, "\n";
}
