/*
 * Turns the argument list into a CommandLine value, either a request the program can carry out or
 * a UsageError with its message; nothing is printed and no file is opened here. The option
 * definitions live in one Options object, which Describe hands to Qt's parser and ParseCommandLine
 * then uses to ask what was set. ParseCommandLine returns at the first mistake, so the order of
 * its checks decides which message the user sees. WantsTerminal stands apart: it scans the raw
 * arguments itself, because the caller needs its answer before it creates an application object.
 */
#include "cli/CommandLine.h"

#include <QCommandLineParser>

namespace {

// The same objects declare the options and look them up later, so a name is spelled once. A new
// option needs a member here and an entry in All(); without the entry the parser refuses it as
// unknown.
struct Options {
    QCommandLineOption list{QStringLiteral("list"),
                            QStringLiteral("List the files a purge would touch, with their sizes, the total and "
                                           "an estimate of the purge time. Changes nothing.")};
    QCommandLineOption purge{QStringLiteral("purge"),
                             QStringLiteral("Overwrite the files and delete them. Asks for \"yes\" first.")};
    // The third text names the value and thereby makes the option take one. There is no default,
    // so ParseCommandLine leaves strFilespec empty when the option is absent.
    QCommandLineOption spec{QStringLiteral("spec"),
                            QStringLiteral("The files of the folder to work on: *.*, *.txt, a name, or a pattern "
                                           "with * and ? (default *.*). Case counts; \"*\" takes only names "
                                           "without a dot (see below)."),
                            QStringLiteral("filespec")};
    QCommandLineOption subfolders{QStringLiteral("subfolders"), QStringLiteral("Include all lower subfolders.")};
    // The last text is the default: parser.value() returns "1" when the option is not given, so
    // the range check needs no case for a missing --type. --passes works the same way.
    QCommandLineOption type{QStringLiteral("type"),
                            QStringLiteral("Purge type: 1 random bytes, 2 alternate bit patterns, 3 alternate bit "
                                           "patterns plus random bytes (default 1)."),
                            QStringLiteral("1-3"), QStringLiteral("1")};
    QCommandLineOption passes{QStringLiteral("passes"),
                              QStringLiteral("How many times the purge type is done (default 1)."),
                              QStringLiteral("1-9"), QStringLiteral("1")};
    QCommandLineOption slack{QStringLiteral("slack"), QStringLiteral("Purge slack area.")};
    QCommandLineOption keep{QStringLiteral("keep"),
                            QStringLiteral("Do not delete purged files (so I can look at the result).")};
    QCommandLineOption readOnly{QStringLiteral("read-only"), QStringLiteral("OK to purge read-only files.")};
    QCommandLineOption noVerify{QStringLiteral("no-verify"),
                                QStringLiteral("Do not read each file's last pass back from the disk to check "
                                               "it. Without it, a file whose last pass does not read back as "
                                               "written is not deleted.")};
    QCommandLineOption deleteEmpty{QStringLiteral("delete-empty-folders"),
                                   QStringLiteral("Delete any folder in which all files have been deleted "
                                                  "(with --subfolders).")};
    QCommandLineOption namesOnly{QStringLiteral("folder-names-only"),
                                 QStringLiteral("Include only folder names in report (with --subfolders).")};
    QCommandLineOption confirm{QStringLiteral("confirm"),
                               QStringLiteral("Ask on the terminal before each file is purged.")};
    QCommandLineOption yes{QStringLiteral("yes"),
                           QStringLiteral("Purge without asking for \"yes\" first. Questions that have no safe "
                                          "answer are not asked: their files are left alone.")};
    QCommandLineOption crossMounts{QStringLiteral("cross-mounts"),
                                   QStringLiteral("Also enter subfolders that are other mounts (another volume, "
                                                  "or a folder bound from elsewhere). Without it they are left "
                                                  "out, each with a report line. System file systems such as "
                                                  "/proc and /sys are never entered.")};
    QCommandLineOption noPreserveRoot{QStringLiteral("no-preserve-root"),
                                      QStringLiteral("Allow a purge that starts at the root folder /.")};
    QCommandLineOption force{QStringLiteral("force"),
                             QStringLiteral("Purge files with a sensitive extension (bat, bin, com, dll, drv, exe, "
                                            "ini, ovl, pif, swp, sys) without asking, also without a terminal. "
                                            "The anti-virus advice and read-only files are asked about as "
                                            "usual.")};
    QCommandLineOption files0From{QStringLiteral("files0-from"),
                                  QStringLiteral("Work on the files and folders named in FILE, each name ended by "
                                                 "a NUL byte, as find -print0 writes them; - reads them from "
                                                 "standard input (a purge then needs --yes)."),
                                  QStringLiteral("FILE")};
    QCommandLineOption record{QStringLiteral("record"),
                              QStringLiteral("Write a record of the purge to FILE as JSON: the method, every file "
                                             "with its outcome, the volumes and the disks beneath them. FILE may "
                                             "not lie inside the target."),
                              QStringLiteral("FILE")};
    QCommandLineOption fillFreeSpace{
        QStringLiteral("fill-free-space"),
        QStringLiteral("After the purge, fill the free space of each copy-on-write volume (btrfs, zfs, f2fs and "
                       "the like) it purged files on, as Fill disk does, and delete the dummy file: that "
                       "overwrites the old contents those volumes keep, unless a snapshot holds them.")};
    // Declared as a plain option instead of through the parser's addHelpOption, as is version
    // below. Parsing merely records them, and ParseCommandLine decides which of them wins.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the program's version.")};

    // Both the declaration and the check for options without a run walk this list. Its order is
    // the order in the help, and it picks the option named in that check's message: `--force
    // --yes` without a run complains about --yes, which stands first here.
    QList<QCommandLineOption> All() const
    {
        return {list, purge, spec, subfolders, type, passes, slack, keep, readOnly, noVerify,
                deleteEmpty, namesOnly, confirm, yes, force, crossMounts, noPreserveRoot, files0From,
                record, fillFreeSpace, help, version};
    }
};

// The other fields keep their defaults, so a caller must look at mode before it uses anything
// else. A half-filled request in ParseCommandLine is simply dropped when this is returned instead.
CommandLine Usage(const QString &error)
{
    CommandLine line;
    line.mode = CommandLine::UsageError;
    line.error = error;
    return line;
}

// A number within [low, high], written as plain digits.
bool Number(const QString &text, int low, int high, int *value)
{
    bool ok = false;
    // An empty text, letters and a number too large for an int all leave ok false.
    const int n = text.toInt(&ok);
    // Writing the number back and comparing refuses spellings that toInt takes: "03" and "+3" both
    // give 3, but 3 is written "3". On refusal *value keeps what it had.
    if (!ok || n < low || n > high || text != QString::number(n))
        return false;
    *value = n;
    return true;
}

void Describe(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(
        QStringLiteral("Overwrites files in place, pass after pass, and then deletes them.\n\n"
                       "Without --list or --purge, opens the window; a PATH given there becomes its\n"
                       "target (a file alone, or a folder with *.*); several files of\n"
                       "one folder become one target."));
    // This shapes the help text alone. The parser accepts any number of names, and
    // ParseCommandLine does the checking.
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("The files and folders to work on, each a target of its own."),
                                 QStringLiteral("PATH..."));
    parser.addOptions(options.All());
}

} // namespace

// One option outside the window system's list is enough for true; names never decide. `-style
// fusion a.txt` gives false, `a.txt --list` gives true.
bool WantsTerminal(const QStringList &arguments)
{
    // The window system's own options, which the window application takes
    // for itself; any other option is the terminal's, if only to be refused.
    static const QStringList windowOptions = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),
        QStringLiteral("session"), QStringLiteral("display"), QStringLiteral("geometry"), QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
        QStringLiteral("dograb"), QStringLiteral("sync")};
    // Each name here must also be in windowOptions, which is tested first: a name found in this
    // list alone would already have returned true.
    static const QStringList takesValue = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("session"),
        QStringLiteral("display"), QStringLiteral("geometry"), QStringLiteral("style"),
        QStringLiteral("stylesheet")};
    // Element 0 is the program's name. With an empty list or a bare program name the loop does not
    // run, and the answer is the window.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // What follows is a name even if it looks like an option, so `quillon -- --list` asks for
        // the window with a file called --list.
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            continue;
        // One dash or two make no difference: -style, --style and --style=fusion all come down to
        // "style" once the part from the equals sign is cut off.
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals >= 0)
            name.truncate(equals);
        // The comparison is exact. -h gives "h", which is not in the list, so the help is reached
        // without a display.
        if (!windowOptions.contains(name))
            return true;
        // The next argument is this option's value and must not be judged as an option, even if it
        // begins with a dash. With an equals sign the value is already inside: in `--style=fusion
        // --list`, skipping one more would lose --list. When the option is the last argument, i
        // runs past the end and the loop stops.
        if (equals < 0 && takesValue.contains(name))
            ++i;
    }
    return false;
}

// The first argument is skipped as the program's name. The window system's own options are not
// declared in Options, so they must be gone from the list by now, or parse() refuses them as
// unknown.
CommandLine ParseCommandLine(const QStringList &arguments)
{
    const Options options;
    QCommandLineParser parser;
    Describe(parser, options);
    // parse() reports a mistake through its result; process() would print the message and end the
    // program itself, leaving the caller no say in the exit status.
    if (!parser.parse(arguments))
        return Usage(parser.errorText());

    // Help comes before every check of our own, so `--help --list --purge` shows it. A parse error
    // still comes first: `--help --fast` is refused.
    if (parser.isSet(options.help)) {
        CommandLine line;
        line.mode = CommandLine::Help;
        line.helpText = parser.helpText() + HelpEpilogue();
        return line;
    }
    if (parser.isSet(options.version)) {
        CommandLine line;
        line.mode = CommandLine::Version;
        return line;
    }

    const QStringList positional = parser.positionalArguments();
    const bool list = parser.isSet(options.list);
    const bool purge = parser.isSet(options.purge);
    if (!list && !purge) {
        // Options that only a run understands would have no effect in the window, so they are
        // refused instead of ignored. Help and version are in the list too but have already
        // returned above.
        for (const QCommandLineOption &option : options.All()) {
            if (parser.isSet(option))
                return Usage(QStringLiteral("--%1 goes with --list or --purge.").arg(option.names().constLast()));
        }
        CommandLine line;
        line.mode = CommandLine::Window;
        // Passed on as typed, possibly empty; whether the names make one target is not decided
        // here.
        line.paths = positional;
        return line;
    }
    if (list && purge)
        return Usage(QStringLiteral("Give either --list or --purge, not both."));
    const bool namesFromFile = parser.isSet(options.files0From);
    if (positional.isEmpty() && !namesFromFile)
        return Usage(QStringLiteral("Name the file or folder to %1.").arg(list ? QStringLiteral("list")
                                                                               : QStringLiteral("purge")));
    // Together with the check above, this leaves exactly one source of names: PATHs or the file,
    // never both and never neither.
    if (!positional.isEmpty() && namesFromFile)
        return Usage(QStringLiteral("--files0-from names the files and folders; give no PATH beside it: \"%1\".")
                         .arg(positional.first()));

    CommandLine line;
    line.mode = CommandLine::Terminal;
    // Exactly one of the two flags is set once the checks above have passed, so testing one is
    // enough.
    line.kind = purge ? RunKind::Purge : RunKind::List;
    line.paths = positional;
    if (namesFromFile) {
        line.files0From = parser.value(options.files0From);
        // `--files0-from=` counts as set but has an empty value. Let through, it would look the
        // same as an option that was not given, with paths empty as well.
        if (line.files0From.isEmpty())
            return Usage(QStringLiteral("--files0-from takes a file, or - for standard input."));
    }
    line.blnSubdirectories = parser.isSet(options.subfolders);
    line.blnCrossMounts = parser.isSet(options.crossMounts);

    if (parser.isSet(options.spec)) {
        line.strFilespec = parser.value(options.spec);
        // An empty value, as from an unset shell variable, must not pass: an empty strFilespec
        // means "*.*" for a folder, so the run would take every file. A slash is refused because
        // the specification is matched against names, not paths.
        if (line.strFilespec.isEmpty() || line.strFilespec.contains(QLatin1Char('/')))
            return Usage(QStringLiteral("--spec takes a name or a pattern, without any folder: \"%1\".")
                             .arg(line.strFilespec));
    }
    int userType = 1;
    // If the option is repeated, value() returns the last one: `--type 1 --type 3` is type 3.
    if (!Number(parser.value(options.type), 1, 3, &userType))
        return Usage(QStringLiteral("--type is 1, 2 or 3, not \"%1\".").arg(parser.value(options.type)));
    // The user counts from 1, the field from 0: `--type 3` is stored as 2.
    line.intPurgeType = userType - 1;
    if (!Number(parser.value(options.passes), 1, 9, &line.intNumberOfPasses))
        return Usage(QStringLiteral("--passes is a number from 1 to 9, not \"%1\".").arg(parser.value(options.passes)));

    line.options.blnPurgeSlack = parser.isSet(options.slack);
    line.options.blnDoNotDeletePurgedFiles = parser.isSet(options.keep);
    line.options.blnOKToPurgeReadOnlyFiles = parser.isSet(options.readOnly);
    // The one flag stored inverted: reading back is on unless the user turns it off.
    line.options.blnVerifyLastPass = !parser.isSet(options.noVerify);
    line.options.blnDeleteEmptyFolders = parser.isSet(options.deleteEmpty);
    line.options.blnFolderNamesOnly = parser.isSet(options.namesOnly);
    line.blnConfirmFiles = parser.isSet(options.confirm);
    line.blnYes = parser.isSet(options.yes);
    line.blnNoPreserveRoot = parser.isSet(options.noPreserveRoot);
    line.blnForce = parser.isSet(options.force);
    line.blnFillFreeSpace = parser.isSet(options.fillFreeSpace);
    // As in the confirmation window, where these two are greyed without subfolders.
    if (!line.blnSubdirectories && (line.options.blnDeleteEmptyFolders || line.options.blnFolderNamesOnly))
        return Usage(QStringLiteral("--%1 goes with --subfolders.")
                         .arg(line.options.blnDeleteEmptyFolders ? QStringLiteral("delete-empty-folders")
                                                                 : QStringLiteral("folder-names-only")));
    if (parser.isSet(options.record)) {
        if (list)
            return Usage(QStringLiteral("--record goes with --purge."));
        line.strRecordPath = parser.value(options.record);
        // An empty strRecordPath means that no record is wanted, so the purge would run and the
        // record the user asked for would never be written.
        if (line.strRecordPath.isEmpty())
            return Usage(QStringLiteral("--record names the file to write the record to."));
    }
    if (line.blnConfirmFiles && line.blnYes)
        return Usage(QStringLiteral("--confirm asks before each file and --yes asks nothing: give one of them."));
    // The answers of a purge come from the terminal on standard input, which
    // then carries the names.
    if (purge && line.files0From == QLatin1String("-") && !line.blnYes)
        return Usage(QStringLiteral("--files0-from - reads the names from standard input, where a purge would "
                                    "read its answers: give --yes."));
    // This has to stay behind the checks: `--list --confirm --yes` is refused like the purge it
    // imitates, which could not happen if the flags were cleared earlier. The specification, the
    // subfolders, the type and the passes are kept.
    if (list) {
        // A listing takes the purge's options, checked as for a purge, so
        // that a script can try a purge's command line by swapping one word;
        // they change nothing in it, and a listing never writes.
        line.options = PurgeOptions();
        line.blnConfirmFiles = false;
        line.blnYes = false;
        line.blnForce = false;
        line.blnFillFreeSpace = false;
    }
    return line;
}

// ParseCommandLine appends this to the parser's own help, hence the line break at the start. The
// exit statuses repeat the values of ExitStatus and the rules for names repeat behaviour found
// elsewhere, so a change there needs one here.
QString HelpEpilogue()
{
    return QStringLiteral(
        "\nThe report goes to standard output, line by line as the report window shows it;\n"
        "questions, the progress of a long file and messages go to standard error.\n"
        "Without a terminal (or with --yes), a sensitive extension, the anti-virus advice\n"
        "and a read-only file are not asked about: their files are left alone, and their\n"
        "report lines say \"question not asked\"; --force purges the sensitive extensions\n"
        "and --read-only the read-only files. The program's own files are never purged.\n"
        "\n"
        "File specification (--spec): the program's own rules, not a shell's. Name and\n"
        "specification are each cut at their last dot, and the parts before and after\n"
        "it are matched apart. ? is exactly one character. * is any run of characters\n"
        "within its part, but it stops at the first occurrence of the next character of\n"
        "the pattern that is not * or ?, and never tries a later one. A specification\n"
        "without a dot takes only names without a dot.\n"
        "  *.*          every file, also README and .profile\n"
        "  *            names without a dot only: README, Makefile, not notes.txt\n"
        "  *.txt        a.txt and old.notes.txt, not a.txt.bak or A.TXT\n"
        "  report?.doc  report1.doc, not report.doc or report12.doc\n"
        "  *o.txt       o.txt and fo.txt, not foo.txt (the star stops at the first o)\n"
        "A run whose specification has no dot says on standard error how many files it\n"
        "left out for the dot in their names.\n"
        "\n"
        "Exit status:\n"
        "  0  every file was handled as asked\n"
        "  1  a file failed or was left alone, a folder could not be read, a PATH does not\n"
        "     exist, or the output could not be written\n"
        "  2  the command line was wrong; nothing was done\n"
        "  3  the purge was cancelled or stopped\n"
        "\n"
        "Examples:\n"
        "  quillon --list --subfolders --spec '*.log' ~/old\n"
        "  quillon --purge --type 3 --passes 3 ~/old/letter.doc\n"
        "  quillon --purge --yes --subfolders --delete-empty-folders ~/old/drafts\n"
        "  quillon --purge -- -odd.txt     (a name that begins with -)\n"
        "  find ~/old -name '*.tmp' -type f -print0 | quillon --purge --yes --files0-from=-\n"
        "\n"
        "Several PATHs (or names from --files0-from) are one run: one question that names\n"
        "each of them, one report, one summary, and one exit status for all. A PATH that\n"
        "does not exist is told and the others are still done (exit status 1); a PATH\n"
        "that cannot be a target stops the command before anything is done (2).\n");
}
