#pragma once

// The pieces of an Outline or Descendant Tree page: a descendant's line, a
// spouse's line, the page head with the breadcrumb script, the page tail.

#include "platform/app/textfile.h"
#include "site/trees/build_context.h"

#include <QString>

namespace site {

// Results of the page head, as the generators pass them up.
namespace result {
constexpr int Written = 0;
constexpr int CannotWriteName = 4;
constexpr int WriteFailed = 99;
} // namespace result

// The number of indent steps of a line: 0 for the head of a page; else
// intGen - 1 up to generation M, then counting 1 to M again on every page.
int IndentCount(int intGen, int intMaxGenOnPage, bool blnPageRoot);
// count x 8 + 1 dots.
QString IndentDots(int intGen, int intMaxGenOnPage, bool blnPageRoot);
// "2nd", "3rd", "4th", "11th", "21st", "22nd", "23rd".
QString Ordinal(int n);

// The links of a person's line, and of a spouse's, to the person's first
// place in the tree.
inline constexpr QLatin1String DuplicatePersonLink("(Duplicate: Go to the main entry of this person)");
inline constexpr QLatin1String DuplicateSpouseLink("(Duplicate: go to the main entry of this person)");

// "<A NAME="{id}"></A>", where a link to the person's entry lands.
void AppendAnchor(QString &out, qint32 id);
// "<A HREF = "PersPage_{id}.html">", titled "This Individual's Personal
// Page" when asked.
void AppendPersPageLink(QString &out, qint32 id, bool titled);

// The line of a descendant. The texts are plain (as GetIndiTreeTexts gives
// them); strLinks2Info is markup; strDescLink is the page of the person's
// descendants or "NoLink". A duplicate's line links to the main entry on
// strOwnerId's page; it carries the descendants icon too when the
// families written after it go on to a page of their own. With ownerAt,
// the owner of a main entry still to come is left out of the link, and
// ownerAt is given its place in the line.
QString BuildPersonLine(const BuildContext &ctx, int intGen, const QString &strNameText,
                        const QString &strItemText, qint32 lngPersonId, bool blnPageRoot, bool blnDuplicate,
                        const QString &strOwnerId, const QString &strLinks2Info, const QString &strDescLink,
                        qsizetype *ownerAt = nullptr);

struct SpouseLine {
    QString strLine;
    QString strNameText;
    QString strItemText;
    QString strIndexName;
};

// The line of the spouse on spouseRow (of ctx.family.Indi) in the family on
// famRow (of ctx.family.Fam); ctx.blnIsLiving holds the spouse's living
// state. intGen and blnPageRoot are the descendant's, strPersonName the
// descendant's name text, strRole "Wife", "Husband", "Partner" or "Friend".
SpouseLine BuildSpouseLine(const BuildContext &ctx, int intGen, int intMarriageNo, const QString &strRole,
                           const QString &strPersonName, bool blnPageRoot, bool blnDuplicate, int spouseRow,
                           int famRow);

// Writes the head of a page owned by strOwnerName (a name text) in one
// piece; strPagePrefix "Outline" or "DescTree" names the breadcrumb's
// pages. A writer that refuses the text gets a message and result 4 (error
// 5) or 99 (any other error).
int WriteTreePageHead(const BuildContext &ctx, platform::app::TextWriter &tsPage, const QString &strOwnerName,
                      const QString &strPagePrefix);
void WriteTreePageTail(platform::app::TextWriter &tsPage);

// Shows the name in the progress window, which repaints now and then, not
// once per person or row: a large family would spend its time in the
// event loop.
void ShowTreeProgress(const QString &name);
// The repaint alone, as seldom.
void RepaintTreeProgress();

// Results the tree generators share for a tree head without families and a
// family record that is not there.
namespace result {
constexpr int FamilylessGoOn = 1;
constexpr int FamilylessStop = 2;
constexpr int MissingFamily = 3;
} // namespace result

// Asks whether to go on without the tree of ctx.strSelIndiName, whose head
// has no families: FamilylessGoOn or FamilylessStop.
int AskFamilyLessAncestor(const BuildContext &ctx);
// Tells that the family is missing from the family file; MissingFamily.
int ReportMissingFamily(qint64 lngFamId);
// The tree head's row of ctx.family.Indi. A head the family file does not
// hold throws 3021 with the same text whatever the display, before any page
// of the tree is begun.
int TreeHeadRow(const BuildContext &ctx, qint32 lngTreeHeadId);

} // namespace site
