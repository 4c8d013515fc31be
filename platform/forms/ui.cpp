/*
 * Puts the modal questions of the Ui interface to the user with Qt widgets, and holds the window
 * helpers that go with them. A question gets a dialog made for that one call over the active
 * window, blocks until it closes, and turns the outcome into an Answer, a string or an empty
 * optional. Style numbers and bar-separated filters are first translated into Qt's buttons, icons
 * and name filters. The window that started long work is tracked separately, in a chain of
 * WorkOwner objects whose head is a single global pointer.
 */
#include "platform/forms/ui.h"

#include "platform/app/program.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    Answer answer;
};

// The order matters twice in msgBox: the style's default button is picked by its position here,
// and the last entry is the answer when no listed button was clicked.
std::vector<ButtonSpec> buttonsFor(int style)
{
    switch (mb::buttonsOf(style)) {
    case mb::OKCancel:
        return {{QMessageBox::Ok, Answer::OK}, {QMessageBox::Cancel, Answer::Cancel}};
    case mb::AbortRetryIgnore:
        return {{QMessageBox::Abort, Answer::Abort},
                {QMessageBox::Retry, Answer::Retry},
                {QMessageBox::Ignore, Answer::Ignore}};
    case mb::YesNoCancel:
        return {{QMessageBox::Yes, Answer::Yes},
                {QMessageBox::No, Answer::No},
                {QMessageBox::Cancel, Answer::Cancel}};
    case mb::YesNo:
        return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case mb::RetryCancel:
        return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
    // OKOnly comes here, and so do 6 and 7, which the three-bit mask lets through without a name.
    default:
        return {{QMessageBox::Ok, Answer::OK}};
    }
}

// The icon bits are compared as one value, not one by one: 48 is Exclamation, not Critical and
// Question together. Values without a name, such as 80, show no icon.
QMessageBox::Icon iconFor(int style)
{
    switch (mb::iconOf(style)) {
    case mb::Critical:
        return QMessageBox::Critical;
    case mb::Question:
        return QMessageBox::Question;
    case mb::Exclamation:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// "Text (*.txt)|*.txt|All (*.*)|*.*" → description and pattern pairs. The
// patterns after each bar are the ones that count.
struct FilterPair {
    QString description; // as written, trimmed
    QString patterns;    // blank-separated, as Qt reads them
};

// "Pictures|*.jpg; *.png|All|*.*" splits into four parts and gives {"Pictures", "*.jpg *.png"} and
// {"All", "*"}.
QList<FilterPair> filterPairs(const QString &filter)
{
    QList<FilterPair> result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Stepping by two with i + 1 in range drops a last description that has no pattern. An empty
    // filter splits into one empty part, so it gives no pairs.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A "; " has just become two blanks; this leaves single ones between the patterns.
        patterns = patterns.simplified();
        // To Qt "*.*" asks for a dot in the name, so files without an extension would be hidden;
        // "*" matches them too.
        if (patterns == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        result.append({parts[i].trimmed(), patterns});
    }
    return result;
}

// What the dialog's list of filters shows: the description as written when
// it shows its patterns itself, else the description and Qt's patterns.
QString filterLabel(const FilterPair &pair)
{
    // Above 0, not at 0: some text must stand before the bracket. A description that is only
    // "(*.txt)" gets the patterns appended like one without brackets.
    if (pair.description.endsWith(QLatin1Char(')')) && pair.description.lastIndexOf(QLatin1Char('(')) > 0)
        return pair.description;
    return QStringLiteral("%1 (%2)").arg(pair.description, pair.patterns);
}

} // namespace

// Unlike filterLabel, this takes the brackets of the description off and puts the real patterns in
// their place: "Files (*.a)|*.a;*.b" becomes "Files (*.a *.b)".
QStringList qtFileFilters(const QString &filter)
{
    QStringList result;
    for (const FilterPair &pair : filterPairs(filter)) {
        // Descriptions usually show their patterns already: "Files (*.kvx)".
        QString description = pair.description;
        const int open = description.lastIndexOf(QLatin1Char('('));
        if (open > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        result << QStringLiteral("%1 (%2)").arg(description, pair.patterns);
    }
    return result;
}

namespace {

QWidget *activeWindow()
{
    return QApplication::activeWindow();
}

// Sets what opening and saving have in common; the callers add the accept mode and the file mode
// afterwards.
void prepare(QFileDialog &dialog, const FileDialogRequest &r)
{
    // Comes first because Qt wants this option set before the other properties of the dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(r.title);
    // The dialog shows each filter's text before its last brackets and
    // matches the patterns in them: the label as written, Qt's patterns last.
    QStringList filters;
    // "Text (*.txt)|*.txt" becomes "Text (*.txt) (*.txt)": Qt hides the last brackets and the list
    // shows "Text (*.txt)". With a single pair of brackets the patterns would vanish from the
    // list.
    for (const FilterPair &pair : filterPairs(r.filter))
        filters << filterLabel(pair) + QStringLiteral(" (") + pair.patterns + QLatin1Char(')');
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The index counts from 1, so 2 selects filters[1]. One out of range leaves the dialog's
        // own choice.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[r.filterIndex - 1]);
    }
    dialog.setDefaultSuffix(r.defaultExtension);
    if (!r.initialFolder.isEmpty())
        dialog.setDirectory(r.initialFolder);
    // Comes after the folder because the name may be a path: an absolute one moves the dialog to
    // its own directory and so overrides initialFolder.
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
    if (!r.acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, r.acceptLabel);
}

// Keeps no state between calls. While a question is open its nested event loop goes on delivering
// events, so timers and repaints of the program run before the call returns.
class QtUi final : public Ui {
public:
    Answer msgBox(const QString &prompt, int style, const QString &title) override
    {
        QMessageBox box(activeWindow());
        box.setWindowTitle(title.isEmpty() ? app::title() : title);
        box.setText(prompt);
        box.setIcon(iconFor(style));
        const std::vector<ButtonSpec> specs = buttonsFor(style);
        for (const ButtonSpec &spec : specs)
            box.addButton(spec.button);
        // Style 260 is YesNo (4) with DefaultButton2 (256): the position is 1, which is No. A
        // position past the last button sets none and leaves the default to Qt.
        const int def = mb::defaultButtonOf(style) - 1;
        if (def >= 0 && def < static_cast<int>(specs.size()))
            box.setDefaultButton(specs[def].button);
        box.exec();
        // With no clicked button this is NoButton, which matches no entry, so the loop falls
        // through to the last answer.
        const auto clicked = box.standardButton(box.clickedButton());
        for (const ButtonSpec &spec : specs) {
            if (spec.button == clicked)
                return spec.answer;
        }
        // Closed by Escape or the close box: the cancelling answer.
        return specs.back().answer;
    }

    // A cancelled box and an accepted empty text both come back empty, so callers can't tell them
    // apart.
    QString inputBox(const QString &prompt, const QString &title, const QString &preset) override
    {
        QInputDialog dialog(activeWindow());
        dialog.setWindowTitle(title.isEmpty() ? app::title() : title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(preset);
        // Its layout holds the minimum to what the controls need; a size set
        // before showing stays.
        const QSize hint = dialog.sizeHint();
        // titleWidth reads the window's title, so the title has to be set before this.
        dialog.resize(std::max(hint.width(), forms::titleWidth(&dialog)), hint.height());
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.textValue();
    }

    std::optional<QString> openFile(const FileDialogRequest &request) override
    {
        QFileDialog dialog(activeWindow());
        prepare(dialog, request);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile lets the user type a name that doesn't exist yet.
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QString> saveFile(const FileDialogRequest &request) override
    {
        QFileDialog dialog(activeWindow());
        prepare(dialog, request);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QColor> chooseColor(const QColor &initial, const QString &title) override
    {
        const QColor c =
            QColorDialog::getColor(initial, activeWindow(), title, QColorDialog::DontUseNativeDialog);
        // getColor reports cancelling as an invalid colour.
        if (!c.isValid())
            return std::nullopt;
        return c;
    }

    std::optional<QString> chooseFolder(const QString &initial, const QString &title) override
    {
        const QString folder = QFileDialog::getExistingDirectory(
            activeWindow(), title, initial, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    }

    // Returns only once the window is closed, hidden or destroyed. Without an owner it stands
    // above the active window.
    void showModal(QWidget *window, QWidget *owner) override
    {
        if (!window)
            return;
        forms::standAbove(window, owner ? owner : activeWindow());
        if (auto *dialog = qobject_cast<QDialog *>(window)) {
            dialog->exec();
            return;
        }
        // Our windows end their modal state by hiding themselves.
        const Qt::WindowModality before = window->windowModality();
        // Set before show(), since a change of modality takes no effect on a window already
        // visible.
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        QEventLoop loop;
        // A handler run by the loop may delete the window; the guard then turns null and ends the
        // loop instead of leaving a dangling pointer.
        QPointer<QWidget> guard(window);
        // WaitForMoreEvents sleeps until something happens, so waiting doesn't keep the processor
        // busy.
        while (guard && guard->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        // Puts the old modality back, so that a later plain show() of the same window doesn't
        // block the others.
        if (guard)
            guard->setWindowModality(before);
    }

    void beep() override { QApplication::beep(); }
};

} // namespace

// Lays out an imaginary title bar in the window's style and measures what its icon and buttons
// take from the label.
int forms::titleWidth(const QWidget *window)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    option.text = window->windowTitle();
    // Many window managers give every frame these, whatever the window asks.
    option.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    const QStyle *style = window->style();
    const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
    // A hundred heights wide, so that the label isn't squeezed and the gaps at its ends are just
    // the room of icon and buttons.
    option.rect = QRect(0, 0, 100 * height, height);
    const QRect label = style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, window);
    QFont bold = window->font();
    bold.setBold(true);
    // A title centred on the whole frame needs the wider side's room on both.
    const int side = std::max(label.left(), option.rect.right() - label.right());
    // With 20 px taken on the left and 70 on the right, side is 70 and the title gets 140 px on
    // top of its own width.
    return 2 * side + QFontMetrics(bold).horizontalAdvance(option.text);
}

// Meant to be called once before each showing, as showModal does: the call itself counts as the
// showing. Without an owner, or with the window as its own, the transient parent is cleared.
void forms::standAbove(QWidget *window, QWidget *owner)
{
    if (!window || !window->isWindow())
        return;
    QWidget *top = owner ? owner->window() : nullptr;
    if (top == window)
        top = nullptr;
    // Reused windows are hidden, not destroyed: they get the owner of each showing.
    window->winId();
    QWindow *above = nullptr;
    if (top) {
        // As with the window itself, winId() forces the native window into being; until then
        // windowHandle() may be null.
        top->winId();
        above = top->windowHandle();
    }
    window->windowHandle()->setTransientParent(above);
    // Shown again, a window comes back where it was. Left to itself, Qt
    // places a dialog anew at each showing from the frame sizes of whatever
    // windows are shown, and frame and client offsets creep into the place.
    static const char *const ShownBefore = "kvShownBefore";
    // WA_Moved tells Qt that the position was set on purpose, so it isn't chosen again.
    if (window->property(ShownBefore).toBool())
        window->setAttribute(Qt::WA_Moved);
    window->setProperty(ShownBefore, true);
}

namespace {

// Head of the chain of living WorkOwners, linked through m_outer. It has no lock, so it belongs to
// one thread.
forms::WorkOwner *innermostOwner = nullptr;

} // namespace

forms::WorkOwner::WorkOwner(QWidget *window) : m_window(window), m_outer(innermostOwner)
{
    innermostOwner = this;
}

// Restores the owner saved at construction, so the objects must die in reverse order of their
// creation, as local variables do.
forms::WorkOwner::~WorkOwner()
{
    innermostOwner = m_outer;
}

// Only the innermost owner is asked: if its window is gone the result is null, even when an outer
// owner's window still lives.
QWidget *forms::WorkOwner::window()
{
    return innermostOwner ? innermostOwner->m_window.data() : nullptr;
}

std::unique_ptr<Ui> forms::makeQtUi()
{
    return std::make_unique<QtUi>();
}

} // namespace platform
