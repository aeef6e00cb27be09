/*
 * Holds the help section by section, joins it into one document and finds a section in that
 * document again. SectionText is the single source: BuildHelpText lays out sections 1 to
 * kNumHelpSections from it, and HelpSelectionOf looks for the same headings in the finished text,
 * so layout and search have to change together. Nothing is cached: each call builds its section
 * anew, and for sections 8 and 10 that includes asking about the storage under the home folder.
 */
#include "help/HelpText.h"

namespace {

// Two characters, which matters wherever positions are counted: a paragraph with its blank line
// takes 4 more than its own length. ClosingLineStart steps back over both characters.
const QString kBreak = QStringLiteral("\r\n");

// One paragraph on the limits of overwriting, shared by the sections on
// purging and on filling a disk, because both promise only what the storage
// lets a program reach.
const char *const kWhatOverwritingCannotReach =
    "What overwriting cannot reach: overwriting destroys the contents of a file only where the storage "
    "writes the new bytes over the old ones, as ext4 and xfs do. It cannot reach copies that are kept "
    "elsewhere. A copy-on-write file system such as btrfs (or zfs) writes every pass to new blocks and keeps "
    "the old ones until it needs the space; snapshots and backups keep copies of their own; and the "
    "controller of an SSD, a USB stick or a memory card moves blocks around and may keep old ones where no "
    "program can reach them. For such storage, encrypt the whole volume, or erase the whole device with its "
    "own secure-erase function.";

// The heading points at a string literal and is read as Latin-1, while the paragraphs are read as
// UTF-8; a heading with characters beyond Latin-1 would come out garbled.
struct Section {
    const char *heading;
    QStringList paragraphs;
};

// Each list element becomes one paragraph. Literals that follow each other without a comma are
// joined by the compiler, so a forgotten comma silently merges two paragraphs, and a line that is
// continued needs its own space before the closing quote.
QStringList Paragraphs(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Heading and paragraphs of one section, built afresh on each call. The number appears in several
// places that must agree: the case label, the heading, references typed into other paragraphs
// (section 2 points to 8, section 16 to 13) and the list of sections in HelpSelectionOf.
Section SectionText(int section)
{
    switch (section) {
    case 1:
        // Headings 1 to 9 have one space after the dot, 10 to 16 have two. The search compares the
        // whole heading, so the spacing counts; code that needs a heading should take it from
        // HelpHeading rather than type it again.
        return {"1. Introduction",
                Paragraphs({
                    "Quillon purges files: it overwrites a file several times, in place, with random bytes "
                    "and/or fixed bit patterns, forces every written block out to the disk, and only then "
                    "deletes the file. What was in the file can then no longer be read back, neither by the "
                    "programs that open files nor by tools that recover deleted files from a disk.",
                    "This window is a shorter version of the documentation installed with the program, which "
                    "the name \"Quillon\" at the lower right of the main window opens in your web browser. You can make this "
                    "window larger for easier reading.",
                    "The sections roughly follow the command buttons of the main window from top to bottom. "
                    "A right-click on a command button opens this help at the section about that command.",
                })};
    case 2:
        return {"2. Purging a single file",
                Paragraphs({
                    "Click \"Single file\" and choose the file in the dialog that opens. The main window "
                    "then shows its folder and its name, and \"Subfolders?\" is set to \"No\".",
                    "Names on Linux differ by case: \"notes.txt\" and \"NOTES.TXT\" are two files, and only "
                    "the one you chose is purged. A file whose name contains * or ? cannot be chosen this "
                    "way, because those characters would select other files as well; rename such a file "
                    "first.",
                    "Then click \"Purge files\"; what follows is described in section 8.",
                })};
    case 3:
        return {"3. Purging multiple files",
                Paragraphs({
                    "First choose the (top) folder with \"Specify folder\". The list at the top offers the "
                    "mounted volumes, each named by the folder it is mounted on, such as \"/\", \"/home\" or "
                    "\"/media/ann/USB\"; choose another one if the folder lies on another disk. In the folder "
                    "tree, locate the folder (a double-click opens or closes it) and click it, or type or "
                    "paste its path in the \"Folder\" box, and click \"Accept\" or press Enter: the folder "
                    "that is selected, named in the box, is the one taken. A link to a folder is shown with "
                    "an arrow and the place it leads to; if you choose a folder through a link, Quillon says "
                    "so and uses the folder the link leads to.",
                    "Then choose which files of the folder with \"Specify files\": one file from the list, "
                    "all files (*.*), all files with a particular extension (\"Purge all files with a "
                    "particular extension\" and, for example, txt for every file whose name ends in "
                    "\".txt\"), or all files satisfying a file specification such as a*.d*, where ? stands "
                    "for any one character and * for any run of characters. Case matters: \"*.txt\" does not "
                    "select \"REPORT.TXT\".",
                    "Only ordinary files are purged: links, devices, pipes and sockets are left alone, and "
                    "so are Quillon's own program files.",
                })};
    case 4:
        return {"4. Subfolders?: whether to include files in subfolders",
                Paragraphs({
                    "\"Subfolders?\" switches between \"No\", where only the matching files of the chosen "
                    "folder itself are purged, and \"Yes\", where the matching files of all its lower "
                    "subfolders are purged as well; for example, to purge every file of a project that is "
                    "kept below one folder, choose that folder, all files (*.*) and \"Yes\".",
                    "When the folder has no subfolders the row reads \"(The folder has no subfolders.)\" and "
                    "stays at \"No\". Choosing a new folder or a single file sets \"No\" again. Links to "
                    "folders are never entered, whatever this setting.",
                })};
    case 5:
        // By the rule quoted in this text, 10 MB purged once with type 3, which makes six
        // overwrites, comes to 10 * 6 = 60 seconds.
        return {"5. Listing Files",
                Paragraphs({
                    "\"List files\" shows in the report window exactly which files a purge with the current "
                    "setup would touch, with the size of each, and changes nothing. Listing is recommended "
                    "before every purge that includes subfolders.",
                    "The listing ends with the sum of the file sizes and an estimate of the time that the "
                    "purge would take, based on the total size, the number of overwrites of the current type "
                    "of purge and \"1 second per overwrite per megabyte\". The estimate is approximate: "
                    "most disks today write faster, and many small files take longer than one large file.",
                })};
    case 6:
        return {"6. Confirm files?: whether to confirm individual files",
                Paragraphs({
                    "\"Confirm files?\" switches between \"Yes\" and \"No\". With \"Yes\", Quillon asks "
                    "before it purges each file, and you can purge the file, leave it, purge all remaining "
                    "files without asking again, or stop. With \"No\", no question is asked for each file.",
                })};
    case 7:
        // The ranges in brackets are the overwrites of one turn times one to nine turns: type 2
        // gives 4 * 1 = 4 up to 4 * 9 = 36, type 3 gives 6 up to 54. A change to the patterns or
        // to the highest number of turns changes them too.
        return {"7. Type of purge",
                Paragraphs({
                    "\"Type of purge\" chooses how each file is overwritten, and how many times the chosen "
                    "type is performed, from once to nine times:",
                    "Type 1, random bytes: one overwrite with random bytes each time (1 to 9 overwrites).",
                    "Type 2, alternate bit patterns: four overwrites each time, with the bit patterns "
                    "10101010, 01010101, 00001010 and 11110101 (4 to 36 overwrites).",
                    "Type 3, alternate bit patterns plus random bytes: six overwrites each time, with the "
                    "patterns 10101010 and 01010101, then random bytes, then the patterns 00001010 and "
                    "11110101, then random bytes again (6 to 54 overwrites).",
                    "A single overwrite with random bytes already defeats every application that reads "
                    "files. A standard of the U.S. Department of Defense (DoD 5220.22-M) accepts a type 2 "
                    "purge performed six times, or a type 3 purge performed three times, as "
                    "\"sanitization\".",
                })};
    // The braces give paragraphs a scope of its own. Without them the later case labels would jump
    // past its initialisation, which C++ does not allow.
    case 8: {
        QStringList paragraphs = Paragraphs({
            "\"Purge files\" first asks whether you are sure, naming the files, and offers five options:",
            "\"Purge slack area\": also overwrite the unused end of each file's last block (see below).",
            "\"Do not delete purged files\": overwrite the files but leave them in place, so that you can "
            "look at the result.",
            "\"OK to purge read-only files\": also purge files that you have made read-only; without it "
            "they are left as they are.",
            "\"Delete any folder in which all files have been deleted\" and \"Include only folder names in "
            "report\": offered only when \"Subfolders?\" is \"Yes\".",
            "The slack area: a file system stores every file in whole blocks of a fixed size, its block "
            "size (usually 4096 bytes on ext4 and xfs). The last block of a file is rarely full, and the "
            "rest of it, the slack area, may still hold bytes of a file that used that block before. "
            "Purge the slack area when files were deleted earlier without being purged, or when you purge "
            "everything on a disk (section 11).",
            "A piece of advice may follow; \"Yes, purge these files\" starts the purge and opens the report "
            "window, with one line for each file. Files with extensions that matter to programs or to the "
            "system (such as exe, dll or sys) are purged only after you allow that extension, and before "
            "file types that anti-virus software tends to watch Quillon asks whether such software is "
            "active, since it may complain while a file is overwritten. \"Stop\" takes effect only after "
            "the current file.",
            kWhatOverwritingCannotReach,
        });
        // Placed last so that what holds on this computer follows the general paragraph on
        // overwriting. The list is empty when there is nothing to say about the home folder's
        // volume, and the section then simply ends with the general paragraph.
        paragraphs += StorageNoteParagraphs(8);
        return {"8. Purge the files", paragraphs};
    }
    case 9:
        return {"9. Report window",
                Paragraphs({
                    "The report window shows the report of the current or the last listing or purge: the "
                    "folders, a line for each file, and a summary. \"Copy to clipboard\" copies the report, "
                    "or the part of it that you selected.",
                    "A report window that you closed is opened again with \"Report window\", at the first "
                    "line of its report. The report is cleared when a new listing or purge begins.",
                })};
    case 10: {
        QStringList paragraphs = Paragraphs({
            "\"Fill disk\" writes a dummy file that fills all the available space of the volume that you "
            "choose, as the first step of the procedures in sections 11 and 12. The file is written in the "
            "folder that the volume is mounted on when you may write there, otherwise in your home folder "
            "when that lies on the volume, and it stays there when the command ends.",
            "Use it with caution on hard disks: the operation cannot be interrupted, and while the disk is "
            "full other programs cannot save their work. A volume with more than 50 MB of free space gets "
            "a warning with an estimate of the time that the fill will take.",
            kWhatOverwritingCannotReach,
        });
        // StorageNoteParagraphs does not use the number it is given, so this asks the same
        // question as section 8: about the volume of the home folder, not about one chosen for a
        // fill.
        paragraphs += StorageNoteParagraphs(10);
        return {"10.  Filling the disk with a dummy file", paragraphs};
    }
    case 11:
        return {"11.  Purging all data on a disk",
                Paragraphs({
                    "Fill the disk (section 10), then purge all files on it with \"Purge slack area\" "
                    "selected: with \"Specify folder\" choose the folder that the volume is mounted on, with "
                    "\"Specify files\" all files (*.*), and set \"Subfolders?\" to \"Yes\".",
                    "Normally this is done only for a removable disk, such as a USB stick or a memory card, "
                    "or for a second disk that holds neither Quillon nor the operating system. Purging the "
                    "volume that holds the system leaves the computer unusable once Quillon ends.",
                })};
    case 12:
        return {"12.  Purging unused clusters",
                Paragraphs({
                    "To destroy what deleted files left behind in the free space of a volume, and nothing "
                    "else: fill the disk (section 10), then purge just the dummy file with \"Single file\". "
                    "Once it is deleted, its space is free again.",
                })};
    case 13:
        return {"13.  Setup: Saving the setup",
                Paragraphs({
                    "The setup is what you chose in the main window: the folder, the files, \"Subfolders?\", "
                    "\"Confirm files?\" and the type of purge. The options of a purge are not part of it; "
                    "they start cleared every time.",
                    "Click \"Setup\", then \"Save setup\". \"Save setup for next run\" keeps the setup for "
                    "the next start of Quillon, which loads it automatically (from "
                    "~/.config/quillon/qn.usr). \"Save setup as operation file\" keeps it in a file that you "
                    "name; when you leave out the extension \".qns\", Quillon supplies it.",
                })};
    case 14:
        return {"14.  Setup: Loading a setup",
                Paragraphs({
                    "Click \"Setup\", then \"Load setup\", and choose the operation file. \"Clear setup\" "
                    "empties the folder and the files; \"Restore setup\" brings back the folder and files "
                    "that the last \"Clear setup\" removed, or those of the setup last loaded.",
                })};
    case 15:
        return {"15.  Help",
                Paragraphs({
                    "\"Help\" opens this window at the top of the text. A right-click on a command button "
                    "opens it at the section about that command. The window stays open beside the main "
                    "window until you click \"Close\"; \"Author\" shows who wrote Quillon and under which "
                    "licence.",
                })};
    case 16:
        return {"16.  Quitting",
                Paragraphs({
                    "\"Quit\" ends Quillon at once, like closing the main window. The current setup is NOT "
                    "saved automatically: to have it back at the next start, save it for the next run "
                    "first (section 13).",
                })};
    default:
        // An unknown number gives an empty heading and no paragraphs, not an error. Were
        // kNumHelpSections raised without a new case, BuildHelpText would add a section without
        // words, and a search for its empty heading would match at once wherever it began.
        return {"", {}};
    }
}

// Backs up from end over blanks and line breaks, to just after the last
// character of a word.
qsizetype EndOfLastWord(const QString &text, qsizetype start, qsizetype end)
{
    // end is exclusive, so the character looked at is the one before it. With start 0 and end 9,
    // "Word." followed by two line breaks gives 5. Text that is all blanks gives start, a length
    // of 0 for the caller.
    while (end > start && text.at(end - 1).isSpace())
        --end;
    return end;
}

// Where the text after the last section begins: the line of "-" above the
// closing title.
qsizetype ClosingLineStart(const QString &text, qsizetype from)
{
    // Searched only from the section's start onwards, so a match never lies before from.
    qsizetype at = text.indexOf(QString::fromLatin1(kHelpClosingTitle), from);
    // Without a closing title the section runs to the end of the text.
    if (at < 0)
        return text.size();
    // First back over the line break between the dashes and the title. The test against from comes
    // first in the condition, which keeps at - 1 from falling before the section.
    while (at > from && (text.at(at - 1) == u'\n' || text.at(at - 1) == u'\r'))
        --at;
    // Then back over the dashes themselves. With a title of 20 characters at position 100, the
    // break takes 98 and 99 and the dashes 78 to 97, so the result is 78. The line break before
    // the dashes ends the loop.
    while (at > from && text.at(at - 1) == u'-')
        --at;
    return at;
}

} // namespace

// Builds the whole section to get at its heading, so asking for heading 8 or 10 also queries the
// storage. HelpSelectionOf does this when it looks for section 7, whose end is heading 8.
QString HelpHeading(int section)
{
    return QString::fromLatin1(SectionText(section).heading);
}

// Two calls for section 8 or 10 can differ, since their last paragraph depends on the storage at
// the time of the call.
QStringList HelpParagraphs(int section)
{
    return SectionText(section).paragraphs;
}

// The layout here is what HelpSelectionOf relies on: headings stand in the text exactly as
// HelpHeading gives them, in rising order, and the closing title comes after the last section with
// its dashes above it.
QString BuildHelpText()
{
    QString text;
    for (int section = 1; section <= kNumHelpSections; ++section) {
        const Section s = SectionText(section);
        const QString heading = QString::fromLatin1(s.heading);
        // The dashes are counted on the converted heading, so the line is as long as the heading
        // in characters: "15.  Help" gets 9. The first of the two breaks after it ends the line,
        // the second leaves a blank one.
        text += heading + kBreak + QString(heading.size(), u'-') + kBreak + kBreak;
        for (const QString &paragraph : s.paragraphs)
            text += paragraph + kBreak + kBreak;
    }
    const QString closing = QString::fromLatin1(kHelpClosingTitle);
    // Here the dashes stand above the title, while a section has them below its heading.
    // ClosingLineStart walks back over exactly this order, dashes and then one break.
    text += QString(closing.size(), u'-') + kBreak + closing + kBreak;
    return text;
}

// Gives where a section starts in text and how many characters it spans, without the blank lines
// after it. text should be the result of BuildHelpText; a number out of range or a heading that is
// not found gives a default HelpSelection.
HelpSelection HelpSelectionOf(const QString &text, int section)
{
    // Has to come before the search: SectionText gives an empty heading for a number it does not
    // know, and indexOf finds an empty string at position 0.
    if (section < 1 || section > kNumHelpSections)
        return {};
    // The first match counts, so no paragraph ahead of a heading may quote that heading in full.
    const qsizetype start = text.indexOf(HelpHeading(section));
    if (start < 0)
        return {};
    // These sections give a position with length 0, and their end is not looked for. They are
    // listed by number, so the list must follow when sections are added or moved.
    if (section == 1 || section == 11 || section == 12 || section == 14)
        return {start, 0};
    // A section ends where the next heading begins. The last one has no next heading and ends at
    // the dashes above the closing title.
    qsizetype next = section < kNumHelpSections
        ? text.indexOf(HelpHeading(section + 1), start)
        : ClosingLineStart(text, start);
    // If the next heading is missing from text, everything up to the end belongs to this section.
    if (next < 0)
        next = text.size();
    // next still lies behind the blank line that follows the last paragraph. With start 500 and
    // next 1200, the two line breaks take 4 characters, the end moves back to 1196 and the length
    // is 696.
    return {start, EndOfLastWord(text, start, next) - start};
}
