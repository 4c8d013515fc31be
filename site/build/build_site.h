#pragma once

// The whole site of a stored setup, built as Finish builds it: the output
// folder prepared, the graphics copied, every tree, the index of names with
// the personal pages, the picture pages, the tree list and the frame pages.
// No window: it reports through the progress window and the prompt seam.

#include "platform/ado/ado.h"
#include "site/build/output_folder.h"
#include "site/trees/build_context.h"
#include "site/trees/item_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace site {

// A row of the setup's TreeHeads, with the fields a built tree keeps.
using TreeRow = BuiltTree;

// What a build takes besides the stored setup; each value left empty is
// read from the setup's rows.
struct BuildOptions {
    std::optional<QString> strOutputFolder;
    std::optional<ItemList> items;
    // The setup's trees in this recordset's order; nullptr reads the stored
    // rows.
    platform::ado::Recordset *rstTreeHeads = nullptr;
    // The first-page picture; nullopt writes the stored emblem to a
    // temporary file, "" builds without one.
    std::optional<QString> strEmblemFile;
    // Chooses the progress text of the index of names.
    std::optional<bool> blnPersPages;
};

enum class BuildEnd {
    Built,   // the site is complete
    Warned,  // built, but what failed was listed to the user
    Refused, // the folder question was cancelled, or the folder or a setup value cannot be used
    Stopped, // a tree generator stopped the build
};

struct BuildOutcome {
    BuildEnd end = BuildEnd::Refused;
    QString strOutputFolder;
    std::vector<BuiltTree> atBuiltTrees;
    // What could not be made, one line each.
    QStringList failures;
};

// Shows the progress window of a build with its first news line.
void ShowBuildProgress(const QString &newsFlash);

// The TreeHeads row the recordset stands on.
TreeRow TreeRowAt(const platform::ado::Recordset &rst);

// Builds the stored setup. Never throws: a failure after the output folder
// is ready is collected and the build goes on.
BuildOutcome BuildSite(const QString &setupName, const BuildOptions &options = {});

// The confirmation window that ends a complete build, shown with the
// output folder; registering an empty function takes it away again, and a
// message box stands in.
using ConfirmWindow = std::function<void(const QString &strOutputFolder)>;
ConfirmWindow registerConfirmWindow(ConfirmWindow window);

// The tree's first page, "" for a display the program cannot build.
QString TreePageName(const QString &genDisplayType, int treeNumber, qint32 treeHeadId);

} // namespace site
