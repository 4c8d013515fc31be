#pragma once

// Controls bound to fields of a recordset's current record. They show the
// record at every move, reset and field change; an edit stays in its control
// (marked dirty) until commit() writes it into the record, which the caller
// then stores with Recordset::update().

#include "platform/ado/ado.h"

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace platform::forms {

class DataList;

class FieldBinder : public QObject, private ado::RecordsetListener {
    Q_OBJECT

public:
    explicit FieldBinder(QObject *parent = nullptr);
    ~FieldBinder() override;

    // The recordset must outlive the binding, unless it is shared with the
    // binder through the second form.
    void setRecordset(ado::Recordset *recordset);
    void setRecordset(std::shared_ptr<ado::Recordset> recordset);
    void setRecordset(std::nullptr_t) { setRecordset(static_cast<ado::Recordset *>(nullptr)); }
    ado::Recordset *recordset() const { return m_recordset; }

    // A control bound again is bound to the new field only.
    void bind(QLineEdit *box, const QString &field);
    void bind(QTextEdit *box, const QString &field);
    void bind(QPlainTextEdit *box, const QString &field);
    void bind(QCheckBox *box, const QString &field);
    // The text of a combo (a data combo too): a typed text or a chosen entry.
    void bind(QComboBox *combo, const QString &field);
    // The selected entry's text.
    void bind(DataList *list, const QString &field);
    // Shown only; the text is never read as markup. A caption set by code
    // stays until the record moves or its own field changes.
    void bind(QLabel *label, const QString &field);
    // Shown only: the picture (a BMP, say) stored in a long binary field;
    // the label has no picture when the field holds none that decodes.
    void bindImage(QLabel *image, const QString &field);
    void unbind(QWidget *widget);

    QString fieldOf(QWidget *widget) const; // "" when not bound

    bool isDirty(QWidget *widget) const;
    bool isDirty() const; // any control
    void clearDirty(QWidget *widget);

    // Writes the value of every dirty control that differs from the field
    // into the current record; the field events fire. Throws platform::Error
    // as Field::setValue does; the controls not yet written stay dirty.
    void commit();
    // Drops the edits held in the controls and shows the record again: after
    // Recordset::cancelUpdate(), the stored values.
    void discard();
    // Shows the current record in every control that is not dirty.
    void refresh();

private:
    enum class Kind { LineEdit, TextEdit, PlainTextEdit, CheckBox, ComboBox, List, Label, Image };

    struct Binding {
        QWidget *raw; // identifies the control, also while it is destroyed
        QPointer<QWidget> widget;
        Kind kind;
        QString field;
        bool dirty = false;
        ado::Value shown; // the field's value when the control last showed it
    };

    void moveComplete(ado::Recordset &, ado::MoveReason, bool ok) override;
    void fieldChangeComplete(ado::Recordset &, const QStringList &fields, bool ok) override;
    void reset(ado::Recordset &) override;
    void rowChanged(ado::Recordset &, int pos) override;

    void attach(ado::Recordset *recordset, std::shared_ptr<ado::Recordset> keep);
    void add(QWidget *widget, Kind kind, const QString &field);
    void edited(QWidget *widget);
    Binding *find(QWidget *widget);
    const Binding *find(QWidget *widget) const;
    void showAll(bool keepDirty);
    void show(Binding &binding);
    bool hasCurrentRecord() const;
    ado::Value currentValue(const QString &field) const;
    ado::DataType typeOf(const QString &field) const;
    QString controlText(const Binding &binding) const;
    // The value the control would write, or nullopt when it shows the field's
    // value already.
    std::optional<ado::Value> changedValue(const Binding &binding) const;

    ado::Recordset *m_recordset = nullptr;
    std::shared_ptr<ado::Recordset> m_keep;
    std::vector<Binding> m_bindings;
    bool m_showing = false;
};

} // namespace platform::forms
