/*
 * Keeps controls in step with the current record of one recordset and carries edits back to it.
 * Signals of the controls lead to edited(), which marks a binding dirty; events of the recordset
 * lead to show(), which refills the control and clears the mark. The flag m_showing keeps the
 * second path from setting off the first. Failed reads are logged and shown as an empty value,
 * while a failed write in commit() reaches the caller.
 */
#include "platform/forms/field_binder.h"

#include "platform/forms/bound_errors.h"

#include "platform/forms/recordset_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QtDebug>

#include <algorithm>
#include <exception>

namespace platform::forms {

namespace {

// Decides what an emptied control writes in changedValue(): a text field takes the empty text,
// other types a default Value.
bool isText(ado::DataType type)
{
    return type == ado::DataType::VarWChar || type == ado::DataType::LongVarWChar;
}

// Null counts as unticked, so an unticked box over a Null field is no change and the field stays
// Null.
bool isChecked(const ado::Value &value)
{
    return !value.isNull() && value.toBool();
}

void showInCombo(QComboBox *combo, const QString &text)
{
    if (auto *dataCombo = qobject_cast<DataCombo *>(combo)) {
        dataCombo->setText(text);
        return;
    }
    // The match ignores case, and no match gives index -1, which clears the selection. An editable
    // combo then gets the field's own spelling: with "Paris" in the list and "PARIS" in the field,
    // the entry is selected and "PARIS" is shown.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    if (combo->isEditable())
        combo->setEditText(text);
}

} // namespace

FieldBinder::FieldBinder(QObject *parent) : QObject(parent) {}

FieldBinder::~FieldBinder()
{
    // A recordset may live on after the binder and would otherwise call a destroyed listener. One
    // that is not shared must still exist here.
    if (m_recordset)
        m_recordset->removeListener(this);
}

void FieldBinder::setRecordset(ado::Recordset *recordset)
{
    attach(recordset, {});
}

void FieldBinder::setRecordset(std::shared_ptr<ado::Recordset> recordset)
{
    // Taken before the move, since the order in which a call's arguments are evaluated is not
    // fixed and the pointer could already be empty.
    ado::Recordset *raw = recordset.get();
    attach(raw, std::move(recordset));
}

void FieldBinder::attach(ado::Recordset *recordset, std::shared_ptr<ado::Recordset> keep)
{
    // The old recordset is left before m_keep is replaced, because that assignment may destroy it.
    // Setting the same recordset again therefore leaves one registration, not two.
    if (m_recordset)
        m_recordset->removeListener(this);
    m_recordset = recordset;
    m_keep = std::move(keep);
    if (m_recordset)
        m_recordset->addListener(this);
    // Edits still held in the controls belong to the former record and are dropped.
    showAll(false);
}

void FieldBinder::bind(QLineEdit *box, const QString &field)
{
    // add() comes before connect(), here and in the other overloads: it calls unbind(), which cuts
    // every connection from the control to this binder and would undo one made earlier.
    add(box, Kind::LineEdit, field);
    if (box)
        connect(box, &QLineEdit::textChanged, this, [this, box] { edited(box); });
}

void FieldBinder::bind(QTextEdit *box, const QString &field)
{
    add(box, Kind::TextEdit, field);
    if (box)
        connect(box, &QTextEdit::textChanged, this, [this, box] { edited(box); });
}

void FieldBinder::bind(QPlainTextEdit *box, const QString &field)
{
    add(box, Kind::PlainTextEdit, field);
    if (box)
        connect(box, &QPlainTextEdit::textChanged, this, [this, box] { edited(box); });
}

void FieldBinder::bind(QCheckBox *box, const QString &field)
{
    add(box, Kind::CheckBox, field);
    if (box)
        connect(box, &QCheckBox::stateChanged, this, [this, box] { edited(box); });
}

void FieldBinder::bind(QComboBox *combo, const QString &field)
{
    add(combo, Kind::ComboBox, field);
    if (!combo)
        return;
    // A DataCombo reports through its own signal; the other branch is for plain combos, so a
    // control is connected to one of the two.
    if (auto *dataCombo = qobject_cast<DataCombo *>(combo))
        connect(dataCombo, &DataCombo::changed, this, [this, combo] { edited(combo); });
    else
        connect(combo, &QComboBox::currentTextChanged, this, [this, combo] { edited(combo); });
}

void FieldBinder::bind(DataList *list, const QString &field)
{
    add(list, Kind::List, field);
    if (list)
        connect(list, &DataList::click, this, [this, list] { edited(list); });
}

void FieldBinder::bind(QLabel *label, const QString &field)
{
    // Set before add(), which shows the value at once: with the label's automatic format a text
    // such as "<b>" could be taken for markup.
    if (label)
        label->setTextFormat(Qt::PlainText);
    add(label, Kind::Label, field);
}

void FieldBinder::bindImage(QLabel *image, const QString &field)
{
    add(image, Kind::Image, field);
}

void FieldBinder::add(QWidget *widget, Kind kind, const QString &field)
{
    if (!widget) {
        qWarning("FieldBinder: no control to bind to %s", qPrintable(field));
        return;
    }
    // Keeps the rule of one binding for each control, on which find() relies.
    unbind(widget);
    m_bindings.push_back({widget, widget, kind, field, false, {}});
    // By now the QPointer may be null, so the binding is found by its raw address. It has to go,
    // or a later control created at the same address would be taken for this one.
    connect(widget, &QObject::destroyed, this, [this](QObject *gone) {
        std::erase_if(m_bindings, [gone](const Binding &b) { return b.raw == gone; });
    });
    show(m_bindings.back());
}

void FieldBinder::unbind(QWidget *widget)
{
    if (!widget)
        return;
    // This also cuts the destroyed() connection made in add(); binding the control again makes a
    // new one.
    disconnect(widget, nullptr, this, nullptr);
    std::erase_if(m_bindings, [widget](const Binding &b) { return b.raw == widget; });
}

// The result points into m_bindings and holds only until a control is bound, unbound or destroyed.
FieldBinder::Binding *FieldBinder::find(QWidget *widget)
{
    auto it = std::find_if(m_bindings.begin(), m_bindings.end(),
                           [widget](const Binding &b) { return b.raw == widget; });
    return it == m_bindings.end() ? nullptr : &*it;
}

const FieldBinder::Binding *FieldBinder::find(QWidget *widget) const
{
    auto it = std::find_if(m_bindings.begin(), m_bindings.end(),
                           [widget](const Binding &b) { return b.raw == widget; });
    return it == m_bindings.end() ? nullptr : &*it;
}

QString FieldBinder::fieldOf(QWidget *widget) const
{
    const Binding *binding = find(widget);
    return binding ? binding->field : QString();
}

void FieldBinder::edited(QWidget *widget)
{
    // Filling a control in show() emits the same signals as typing. Without this test each move to
    // another record would mark the controls dirty.
    if (m_showing)
        return;
    if (Binding *binding = find(widget))
        binding->dirty = true;
}

bool FieldBinder::isDirty(QWidget *widget) const
{
    const Binding *binding = find(widget);
    return binding && binding->dirty;
}

bool FieldBinder::isDirty() const
{
    return std::any_of(m_bindings.begin(), m_bindings.end(),
                       [](const Binding &b) { return b.widget && b.dirty; });
}

void FieldBinder::clearDirty(QWidget *widget)
{
    // Only the mark goes: the control keeps its text until it is next shown, and commit() passes
    // it over.
    if (Binding *binding = find(widget))
        binding->dirty = false;
}

bool FieldBinder::hasCurrentRecord() const
{
    try {
        // The order matters: the position is asked only of a recordset that exists and is open. A
        // failure counts as having no record.
        return m_recordset && m_recordset->isOpen() && !m_recordset->bof() && !m_recordset->eof();
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
        return false;
    }
}

ado::Value FieldBinder::currentValue(const QString &field) const
{
    // No record, an unknown field and a failed read all give the same default Value, so the
    // control is emptied rather than left with the previous record's text.
    if (!hasCurrentRecord())
        return {};
    try {
        if (!m_recordset->hasField(field))
            return {};
        return m_recordset->value(field);
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
        return {};
    }
}

ado::DataType FieldBinder::typeOf(const QString &field) const
{
    try {
        // Needs an open recordset but no current record, so the type is known at the end of the
        // records too. When it cannot be found the field is treated as text.
        if (m_recordset && m_recordset->isOpen() && m_recordset->hasField(field))
            return m_recordset->field(field).type();
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
    }
    return ado::DataType::VarWChar;
}

void FieldBinder::show(Binding &binding)
{
    QWidget *widget = binding.widget;
    // Showing replaces whatever was typed, so callers that must keep edits test the mark first.
    binding.dirty = false;
    if (!widget)
        return;
    // Puts back the earlier value on every way out, an exception included, so a nested show() does
    // not end the outer one's protection.
    QScopedValueRollback guard(m_showing, true);
    const ado::Value value = currentValue(binding.field);
    // Kept for rowChanged(), which compares it with the field's value then.
    binding.shown = value;
    const QString text = displayText(value, typeOf(binding.field));
    switch (binding.kind) {
    case Kind::LineEdit: {
        auto *box = static_cast<QLineEdit *>(widget);
        // Setting an equal text would still move the cursor and clear the undo history, so it is
        // left alone; the two text edits below do the same.
        if (box->text() != text)
            box->setText(text);
        break;
    }
    case Kind::TextEdit: {
        auto *box = static_cast<QTextEdit *>(widget);
        if (box->toPlainText() != text)
            box->setPlainText(text);
        break;
    }
    case Kind::PlainTextEdit: {
        auto *box = static_cast<QPlainTextEdit *>(widget);
        if (box->toPlainText() != text)
            box->setPlainText(text);
        break;
    }
    case Kind::CheckBox:
        static_cast<QCheckBox *>(widget)->setChecked(isChecked(value));
        break;
    case Kind::ComboBox:
        showInCombo(static_cast<QComboBox *>(widget), text);
        break;
    case Kind::List:
        static_cast<DataList *>(widget)->setText(text);
        break;
    case Kind::Label:
        static_cast<QLabel *>(widget)->setText(text);
        break;
    case Kind::Image: {
        QPixmap picture;
        const QByteArray bytes = value.toByteArray();
        // A field without a decodable picture gives an empty pixmap, which removes the picture of
        // the record before.
        if (bytes.isEmpty() || !picture.loadFromData(bytes))
            picture = QPixmap();
        static_cast<QLabel *>(widget)->setPixmap(picture);
        break;
    }
    }
}

void FieldBinder::showAll(bool keepDirty)
{
    for (Binding &binding : m_bindings) {
        if (!(keepDirty && binding.dirty))
            show(binding);
    }
}

void FieldBinder::refresh()
{
    showAll(true);
}

void FieldBinder::discard()
{
    showAll(false);
}

QString FieldBinder::controlText(const Binding &binding) const
{
    // The caller has checked that the control still exists. Kinds without text to write are dealt
    // with in changedValue() before it comes here.
    QWidget *widget = binding.widget;
    switch (binding.kind) {
    case Kind::LineEdit:
        return static_cast<QLineEdit *>(widget)->text();
    case Kind::TextEdit:
        return static_cast<QTextEdit *>(widget)->toPlainText();
    case Kind::PlainTextEdit:
        return static_cast<QPlainTextEdit *>(widget)->toPlainText();
    case Kind::ComboBox:
        return static_cast<QComboBox *>(widget)->currentText();
    case Kind::List:
        return static_cast<DataList *>(widget)->text();
    default:
        return {};
    }
}

std::optional<ado::Value> FieldBinder::changedValue(const Binding &binding) const
{
    if (!binding.widget)
        return std::nullopt;
    // Compared with the record as it is now, not with binding.shown, so a text typed back to the
    // field's value writes nothing.
    const ado::Value current = currentValue(binding.field);
    const ado::DataType type = typeOf(binding.field);
    switch (binding.kind) {
    case Kind::Label:
    case Kind::Image:
        return std::nullopt;
    case Kind::CheckBox: {
        const bool checked = static_cast<QCheckBox *>(binding.widget.data())->isChecked();
        if (checked == isChecked(current))
            return std::nullopt;
        // Long fields take the box as 1 or 0.
        return type == ado::DataType::Boolean ? ado::Value(checked) : ado::Value(checked ? 1 : 0);
    }
    default:
        break;
    }
    const QString text = controlText(binding);
    // Both sides are in display form: a value whose display leaves something out is not
    // overwritten by its shortened text when that text is unchanged.
    if (text == displayText(current, type))
        return std::nullopt;
    // An emptied number or date has no text to convert, so a default Value is written instead of
    // "".
    if (!isText(type) && text.isEmpty())
        return ado::Value();
    return ado::Value(text);
}

void FieldBinder::commit()
{
    if (!m_recordset)
        return;
    struct Write {
        QWidget *widget;
        QString field;
        ado::Value value;
    };
    // Gathered first: each write redisplays the controls of its field.
    std::vector<Write> writes;
    // Two dirty controls on one field are both gathered here and written in the order they were
    // bound, so the later one's value stays.
    for (Binding &binding : m_bindings) {
        if (!binding.widget || !binding.dirty)
            continue;
        if (std::optional<ado::Value> value = changedValue(binding))
            writes.push_back({binding.raw, binding.field, *value});
        else
            binding.dirty = false;
    }
    // If setValue() throws, the fields before it are already written and the rest keep their
    // marks, so commit() can be called again. The widget pointer is only compared, which is
    // harmless if the control is gone by then.
    for (const Write &write : writes) {
        m_recordset->field(write.field).setValue(write.value);
        clearDirty(write.widget);
    }
}

void FieldBinder::moveComplete(ado::Recordset &, ado::MoveReason, bool ok)
{
    // A move that failed left the record, and the edits, where they were.
    if (ok)
        showAll(false);
}

void FieldBinder::reset(ado::Recordset &)
{
    showAll(false);
}

void FieldBinder::fieldChangeComplete(ado::Recordset &, const QStringList &fields, bool ok)
{
    if (!ok)
        return;
    for (Binding &binding : m_bindings) {
        // Dirty controls are refilled too: the field has a new value, and an edit held in another
        // control of the same field gives way to it.
        if (fields.contains(binding.field, Qt::CaseInsensitive))
            show(binding);
    }
}

void FieldBinder::rowChanged(ado::Recordset &, int pos)
{
    if (!hasCurrentRecord())
        return;
    try {
        // Only a change to the row being shown matters; the bookmark is turned into a position to
        // compare with the one reported.
        if (m_recordset->positionOf(m_recordset->bookmark()) != pos)
            return;
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
        return;
    }
    for (Binding &binding : m_bindings) {
        if (!binding.widget || binding.dirty)
            continue;
        // A label may carry a caption set by code until its own field changes.
        const bool showOnly = binding.kind == Kind::Label || binding.kind == Kind::Image;
        // With "Smith" shown from the field and the caption since set to "New person", a change to
        // another field of the row leaves the caption. Once the field itself holds "Jones", the
        // label shows that.
        if (!showOnly || currentValue(binding.field) != binding.shown)
            show(binding);
    }
}

} // namespace platform::forms
