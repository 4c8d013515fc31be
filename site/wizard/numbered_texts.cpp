/*
 * Replaces numbers in a window's properties with texts from a table in the program's resources.
 * ApplyResourceCaptions walks the window, its child widgets and its actions, and applyControl
 * picks the handling by widget type. Each handler passes a property through referenced, which
 * parses the number with ResourceReference and looks it up with LoadResString. When either step
 * gives nothing, the property is left alone. The table is read once, at its first use, and shared
 * by all lookups.
 */
#include "site/wizard/numbered_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>

#include <limits>

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside
// site::wizard; this wrapper stands outside for that reason.
static void initWizardResources()
{
    Q_INIT_RESOURCE(wizard);
}

namespace site::wizard {

namespace {

const char *const tagProperty = "Tag";

// Maps each number to its text. The static is filled on the first call, which registers the
// resources first because the file is opened from them. If the file cannot be opened the table is
// empty and stays so for the rest of the run, and every lookup then gives nullopt.
const QHash<int, QString> &table()
{
    static const QHash<int, QString> texts = [] {
        initWizardResources();
        QHash<int, QString> result;
        QFile file(QStringLiteral(":/texts/numbered_texts.json"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it)
            result.insert(it.key().toInt(), it.value().toString());
        return result;
    }();
    return texts;
}

// The text a property value names, when it names one.
std::optional<QString> referenced(const QVariant &value)
{
    // A property that was never set comes back as an invalid QVariant.
    if (!value.isValid())
        return std::nullopt;
    const std::optional<int> number = ResourceReference(value.toString());
    if (!number)
        return std::nullopt;
    return LoadResString(*number);
}

std::optional<QString> tagText(const QObject *object)
{
    return referenced(object->property(tagProperty));
}

void applyToolTip(QWidget *widget)
{
    // The tool tip holds its number itself, so the Tag stays free for the caption.
    if (const std::optional<QString> text = referenced(widget->toolTip()))
        widget->setToolTip(*text);
}

// The caption of the controls that have one.
void applyCaption(QWidget *widget)
{
    const std::optional<QString> text = tagText(widget);
    if (!text)
        return;
    // A widget of another type, such as a plain tab page, matches none of these and stays as it
    // is, even with a Tag.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(*text);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(*text);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(*text);
}

void applyTabStrip(QTabWidget *tabs)
{
    for (int i = 0; i < tabs->count(); ++i) {
        const QWidget *page = tabs->widget(i);
        // The caption's number is in the Tag of the page widget, while the tip's number is in the
        // tab's own tool tip.
        if (const std::optional<QString> text = tagText(page))
            tabs->setTabText(i, *text);
        if (const std::optional<QString> tip = referenced(tabs->tabToolTip(i)))
            tabs->setTabToolTip(i, *tip);
    }
}

void applyToolbar(QToolBar *bar)
{
    for (QAction *action : bar->actions())
        if (const std::optional<QString> text = tagText(action))
            action->setToolTip(*text);
}

void applyListView(QTreeWidget *list)
{
    QTreeWidgetItem *header = list->headerItem();
    // One tag for each column, in column order. With the tags "101", "" and "103" the middle
    // column keeps its designed header, and columns beyond the end of the list keep theirs too.
    const QStringList tags = list->property(tagProperty).toStringList();
    for (int i = 0; i < header->columnCount() && i < tags.size(); ++i)
        if (const std::optional<QString> text = referenced(tags.at(i)))
            header->setText(i, *text);
}

void applyTextBox(QWidget *box)
{
    const std::optional<QString> text = tagText(box);
    if (!text)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(*text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->setPlainText(*text);
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        rich->setPlainText(*text);
}

bool isLine(const QWidget *widget)
{
    const auto *frame = qobject_cast<const QFrame *>(widget);
    // QLabel derives from QFrame, so labels are ruled out before the shape is looked at; otherwise
    // a label framed as a line would lose its caption.
    return frame && !qobject_cast<const QLabel *>(widget) &&
           (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

void applyControl(QWidget *widget)
{
    if (qobject_cast<QFileDialog *>(widget) || isLine(widget))
        return;
    // The special types must come before the general branch, which would try only a caption and a
    // tool tip on them and miss their tabs, actions, columns or contents.
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        applyTabStrip(tabs);
    } else if (auto *bar = qobject_cast<QToolBar *>(widget)) {
        applyToolbar(bar);
    } else if (auto *list = qobject_cast<QTreeWidget *>(widget)) {
        applyListView(list);
    } else if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget) ||
               qobject_cast<QTextEdit *>(widget)) {
        applyTextBox(widget);
    } else {
        // The program holds no numbered pictures, so a picture box's number
        // never changes it; everything else takes a caption and a tool tip.
        applyCaption(widget);
        applyToolTip(widget);
    }
}

} // namespace

void InitWizardResources()
{
    initWizardResources();
}

std::optional<QString> LoadResString(int number)
{
    const auto it = table().constFind(number);
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}

std::optional<int> ResourceReference(const QString &text)
{
    // Five digits at most keep toInt far from overflow, as the largest value is 99999. "32767" is
    // accepted; "32768", "-5" and " 12" are not.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    // Compared with the ASCII digits, because QChar's isDigit would also accept digits of other
    // scripts.
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int number = text.toInt();
    if (number > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return number;
}

void ApplyResourceCaptions(QWidget *window)
{
    if (!window)
        return;
    if (const std::optional<QString> caption = tagText(window))
        window->setWindowTitle(*caption);
    // findChildren searches at every depth, so controls on tab pages and in group boxes are
    // reached as well.
    for (QWidget *control : window->findChildren<QWidget *>())
        applyControl(control);
    // A window's actions carry the number in their text. It is overwritten by the caption, whereas
    // a Tag stays in place.
    for (QAction *action : window->findChildren<QAction *>())
        if (const std::optional<QString> text = referenced(action->text()))
            action->setText(*text);
}

} // namespace site::wizard
