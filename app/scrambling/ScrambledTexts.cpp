/*
 * Defines the stored texts as Latin-1 views over string literals, one byte per character; the
 * first byte carries the plain length, so it must change together with the body.
 */
#include "scrambling/ScrambledTexts.h"

// Made with Scramble; characters outside printable ASCII (the substitutes,
// line breaks, long texts' length characters) are written as escapes.
const QLatin1StringView strScrambledProductName(
    "'lQluioosnf");
const QLatin1StringView strScrambledNotSpecified(
    "/t(\xfenocsipedf)ie");
const QLatin1StringView strScrambledFillDiskReference(
    "/t(\xfenocsipedf)ie");
const QLatin1StringView strScrambledOverwriteNoun(
    ")rowveerjit");
const QLatin1StringView strScrambledProgressWord(
    "*gpiur.n.g.");
// A hex escape takes in every hex digit that follows it, so the literal is closed and reopened
// wherever the next character is 0 to 9 or a to f. Written in one piece, \xfe before an e would
// read as \xfee, which does not fit a char.
const QLatin1StringView strScrambledAntiVirusCancelTitle(
    "+gPeurl\xfe" "efibsjlf");
const QLatin1StringView strScrambledAntiVirusCancelNotice(
    "rgPeure\xferopoantin\xfe" "ccaeedllh.i\xfeTisl\xfe" "fned\xfe" "ae\xfe\xfethariemgn\xfeinefsilv\xfe" "ehat\xfe\xfenonb\xfe" "eegpeurqde.t");
const QLatin1StringView strScrambledScramblerCaption(
    "0iSntrcgr\xfeslaembcrtdp");
const QLatin1StringView strScrambledLineBreakQuestion(
    "\xa9\xfeTshentgrin\xfetcosa\xfeinel\xfeinabkre\x0asD.\x0doou\xfeyn\xfetwa\xfe\xfertoaecplaec\xfe" "eihn\xfelree\xfe" "bbayk\xfes\xfepa\xfe?a\x0d" "ceo\x0a\xfe(Npkseee\xfe\xfethel\xfeinabkrens\xfe\xfei\xfetshemcbra\xfelsedntgrid.h)h");
const QLatin1StringView strScrambledTooLongNotice(
    "X\xfeNsotmcbra:l\xfe" "ed\xfetshentgri\xfe\xfeliseornga\xfenth0\xfe\xfe" "22rcaharcsteu.uei");
const QLatin1StringView strScrambledCheckMessage(
    "X\xfeTuhernascemdblr\xfeistdnig\xferfsfeo\xfemfre\xfe\xfethgoiri\xfensalntgrih.ndg");
const QLatin1StringView strScrambledCheckTitle(
    "%cCkhe");
