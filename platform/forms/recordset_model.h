#pragma once

// Qt models over recordsets, and the data grid, data list and data combo that
// show them. Rows are the recordset's visible rows in its current order; the
// models follow the recordset's own notifications, so rows added, deleted,
// sorted or read again show up without any rebinding.

#include "platform/ado/ado.h"
#include "platform/ado/display.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QListView>
#include <QTableView>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace platform::forms {

using Formatter = std::function<QString(const ado::Value &)>;

// "Yes", "No", and "" for Null.
QString formatYesNo(const ado::Value &value);
using ado::displayText;

// Rows, bookmarks and fields of one recordset; the grid and list models
// derive from it.
class RecordsetModel : public QAbstractTableModel, protected ado::RecordsetListener {
    Q_OBJECT

public:
    explicit RecordsetModel(QObject *parent = nullptr);
    ~RecordsetModel() override;

    // The recordset must outlive the binding, unless it is shared with the
    // model through the second form.
    void setRecordset(ado::Recordset *recordset);
    void setRecordset(std::shared_ptr<ado::Recordset> recordset);
    void setRecordset(std::nullptr_t) { setRecordset(static_cast<ado::Recordset *>(nullptr)); }
    ado::Recordset *recordset() const { return m_recordset; }

    int rowCount(const QModelIndex &parent = {}) const override;

    ado::Bookmark bookmarkAt(int row) const; // 0 for a row not shown
    int rowOf(ado::Bookmark bookmark) const; // -1 when not shown
    // The row of the recordset's current record; -1 at BOF/EOF or when closed.
    int currentRow() const;

    int fieldCount() const { return int(m_fieldNames.size()); }
    int fieldIndex(const QString &name) const; // ignores case; -1 when missing
    QString fieldName(int fieldIndex) const;
    ado::DataType fieldType(int fieldIndex) const;
    ado::Value value(int row, int fieldIndex) const;
    ado::Value value(int row, const QString &fieldName) const;

    // True while rows are being added, removed or reset: views then move their
    // current index on their own, which must not move the recordset.
    bool isChangingRows() const { return m_changing; }

signals:
    // After every move of the recordset; row is -1 when no record is current.
    void currentMoved(int row);
    // Before the first and after the last Qt notification of a change of rows.
    void rowsAboutToChange();
    void rowsSettled();

protected:
    // Called inside a model reset once the field list has been read again.
    virtual void fieldsReloaded() {}
    // Reads every row and field again.
    void resetRows();
    // The recordset position a model row stands for while a change of rows
    // is being announced; -1 for the row being removed.
    int recordPos(int row) const;
    bool isOpen() const;

private:
    enum class Pending { None, Insert, Remove };

    void moveComplete(ado::Recordset &, ado::MoveReason, bool ok) override;
    void reset(ado::Recordset &) override;
    void rowInserted(ado::Recordset &, int pos) override;
    void rowRemoved(ado::Recordset &, int pos) override;
    void rowChanged(ado::Recordset &, int pos) override;

    void attach(ado::Recordset *recordset, std::shared_ptr<ado::Recordset> keep);
    void reload();
    int liveCount() const;

    ado::Recordset *m_recordset = nullptr;
    std::shared_ptr<ado::Recordset> m_keep;
    QStringList m_fieldNames;
    QList<ado::DataType> m_fieldTypes;
    int m_rows = 0;
    bool m_changing = false;
    Pending m_pending = Pending::None;
    int m_pendingPos = -1;
};

// How one grid column shows its field.
struct GridColumn {
    QString caption; // "" shows the field's name
    bool hidden = false;
    double widthShare = 0;  // share of the grid's width; 0 keeps the default
    bool fitValues = false; // as wide as its widest value on one line, and its caption
    // Takes what the other columns leave of the grid, but no less than its
    // widest value needs: the grid then scrolls sideways.
    bool stretch = false;
    Qt::Alignment alignment; // none: numbers right, everything else left
    Formatter format;        // none: displayText() of the field's type
};

// One column per field, in field order. Long binary fields never show.
class RecordsetTableModel : public RecordsetModel {
    Q_OBJECT

public:
    // Answers Qt::FontRole, Qt::BackgroundRole and Qt::ForegroundRole per row.
    using RowStyle = std::function<QVariant(int row, int role)>;

    explicit RecordsetTableModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Makes the row current and writes the field (its events fire).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Column settings last while the recordset is closed and opened again with
    // the same fields; other fields start from the defaults.
    GridColumn column(int column) const;
    void setColumn(int column, const GridColumn &setup);
    void setCaption(int column, const QString &caption);
    void setColumnHidden(int column, bool hidden);
    void setWidthShare(int column, double share);
    void setFitValues(int column, bool fit);
    void setStretch(int column, bool stretch);
    void setAlignment(int column, Qt::Alignment alignment);
    void setFormatter(int column, Formatter format);
    void setRowStyle(RowStyle style);
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    // The text a cell shows.
    QString text(int row, int column) const;

    bool hasRowStyle() const { return bool(m_rowStyle); }

signals:
    // The set-up of the column changed: its cells may show otherwise, and
    // with newTexts show other texts (a new format).
    void columnChanged(int column, bool newTexts);
    void editFailed(int number, const QString &description);

protected:
    void fieldsReloaded() override;

private:
    bool isBinary(int column) const;
    void changeColumn(int column, const std::function<void(GridColumn &)> &change, bool newTexts = false);

    QList<GridColumn> m_columns;
    QStringList m_columnNames; // the fields the settings belong to
    RowStyle m_rowStyle;
    bool m_editable = false;
};

// One field of every row, display only: the list of a data list or data combo.
class RecordsetListModel : public RecordsetModel {
    Q_OBJECT

public:
    explicit RecordsetListModel(QObject *parent = nullptr);

    void setListField(const QString &field);
    QString listField() const { return m_listField; }

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QString textAt(int row) const;
    int rowOfText(const QString &text) const; // the first row; ignores case; -1

protected:
    void fieldsReloaded() override;

private:
    QString m_listField;
    int m_field = -1;
};

// The data grid: the current row and the recordset's current record follow
// each other both ways. Read-only unless edits are allowed; typed characters
// do not search.
class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);

    RecordsetTableModel *tableModel() const { return m_model; }
    void setRecordset(ado::Recordset *recordset);
    void setRecordset(std::shared_ptr<ado::Recordset> recordset);
    void setRecordset(std::nullptr_t) { setRecordset(static_cast<ado::Recordset *>(nullptr)); }
    ado::Recordset *recordset() const { return m_model->recordset(); }

    void setAllowEdits(bool allow);
    bool allowEdits() const { return m_model->isEditable(); }

    // Hidden flags and widths of the model's columns, shares taken of the
    // grid's width now. A column's set-up changed on its own shows at once,
    // but its fitted width follows only after the events of the moment, so
    // that columns set up one by one are fitted once.
    void applyColumns();
    // What a cell of the column needs to show the text on one line, without
    // cutting it, in the grid's font; at least what its caption needs.
    int widthForText(int column, const QString &text) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

signals:
    void headClick(int colIndex);
    void dblClick();

protected:
    void keyboardSearch(const QString &search) override;

private:
    // The widest text of a column and the font it shows in.
    struct Widest {
        QString text;
        QFont font;
    };

    void gridRowChanged(const QModelIndex &current);
    void followRecordset(int row);
    void columnChanged(int column, bool newTexts);
    // Hidden flags, resize modes and shares of the model's columns.
    void setUpColumns();
    // The widths of the columns that follow their values, from the widest
    // values known or, where they are not, measured anew.
    void fitColumns();
    // Fits the columns once the columns being set up one by one are done.
    void fitColumnsLater();
    bool hasFittedColumns() const;
    // Their widest values are measured again at the next fit.
    void forgetWidest(int first, int last);
    void forgetWidest() { forgetWidest(0, int(m_widest.size()) - 1); }
    int widthOfValues(int column);
    Widest widestValue(int column) const;
    int cellWidth(int column, const QString &text, const QFont &font) const;

    RecordsetTableModel *m_model;
    bool m_syncing = false;
    bool m_fitting = false;
    bool m_fitQueued = false;
    QList<std::optional<Widest>> m_widest; // by column; none: not measured
};

// The data list: its row source's list field. A selection made by code does
// not move the recordset; makeSelectedCurrent() does, for a click handler.
class DataList : public QListView {
    Q_OBJECT

public:
    explicit DataList(QWidget *parent = nullptr);

    RecordsetListModel *listModel() const { return m_model; }
    void setRowSource(ado::Recordset *recordset, const QString &listField);
    void setRowSource(std::shared_ptr<ado::Recordset> recordset, const QString &listField);
    ado::Recordset *rowSource() const { return m_model->recordset(); }
    QString listField() const { return m_model->listField(); }

    // The selected entry's text; "" when none is selected.
    QString text() const;
    // Selects the first entry of that text (ignoring case); none when no
    // entry has it. Returns whether one was selected.
    bool setText(const QString &text);
    bool selectBookmark(ado::Bookmark bookmark);
    int selectedRow() const; // -1 when none
    std::optional<ado::Bookmark> selectedBookmark() const;
    // The selected entry's row becomes the row source's current record.
    // Returns false, and moves nothing, when no entry is selected.
    bool makeSelectedCurrent();

signals:
    // The user chose an entry, with the mouse or the keys.
    void click();
    void dblClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selectRowByCode(int row);

    RecordsetListModel *m_model;
    QString m_keptText;
};

// The data combo: its row source's list field as the list, and a text that is
// either one of the entries or, when editable, anything typed.
class DataCombo : public QComboBox {
    Q_OBJECT

public:
    explicit DataCombo(QWidget *parent = nullptr);

    RecordsetListModel *listModel() const { return m_model; }
    void setRowSource(ado::Recordset *recordset, const QString &listField);
    void setRowSource(std::shared_ptr<ado::Recordset> recordset, const QString &listField);
    ado::Recordset *rowSource() const { return m_model->recordset(); }
    QString listField() const { return m_model->listField(); }

    QString text() const { return currentText(); }
    // Editable: shows the text. A list: chooses the entry of that text
    // (ignoring case), none when no entry has it.
    void setText(const QString &text);
    // The row of the entry whose text the combo shows.
    std::optional<ado::Bookmark> selectedBookmark() const;
    bool makeSelectedCurrent();

signals:
    // The text changed, by the user or by code; a refill of the list keeps
    // the text and does not count.
    void changed();

private:
    void listAboutToChange();
    void listSettled();

    RecordsetListModel *m_model;
    QString m_keptText;
    bool m_refilling = false;
};

} // namespace platform::forms
