/*
 * Edits one saved picture-list query, the current row of the host's recordset. ShowRow copies the
 * row into the controls with their signals blocked; after that a change in a control goes straight
 * into the row's pending edit through WriteField. The window listens to the recordset and enables
 * Save when a field is about to change. Save and Run store the edit, Close drops it, and the
 * host's query name tells the calling window whether to run the query. Form_Load has to come
 * first, since row() goes through m_host.
 */
#include "queries/frmQueryDef.h"
#include "ui_frmQueryDef.h"

#include "queries/album_host.h"
#include "queries/frmQueries.h"
#include "dialogs/frmDate.h"
#include "dialogs/frmPeople.h"
#include "platform/app/clock.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/datecode.h"
#include "store/session.h"
#include "store/name_index.h"

#include <QDate>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <vector>

namespace queries {

namespace {

using platform::ado::Value;

const QString crlf = QStringLiteral("\r\n");

bool flag(const platform::ado::Recordset &rst, const QString &column)
{
    return rst.value(column).toBool();
}

QString textOf(const platform::ado::Recordset &rst, const QString &column)
{
    return rst.value(column).toString();
}

// A bound that is not set gives an empty label and never reaches FormatEncodedDate.
QString dateLabel(const Value &code)
{
    return code.isNull() ? QString() : store::FormatEncodedDate(code.toString());
}

// A bound without a value shows today, which is written only when the user
// picks a date.
QDate pickerDate(const Value &value)
{
    const QDate date = value.toDate();
    return date.isValid() ? date : platform::app::currentDate();
}

} // namespace

frmQueryDef::frmQueryDef(QWidget *parent) : QDialog(parent), m_form(std::make_unique<Ui::frmQueryDef>())
{
    m_form->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Picture ids are whole numbers; anything else could not be stored.
    for (QLineEdit *box : {m_form->txtIdFrom, m_form->txtIdTo})
        box->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), box));
    // A place can only be chosen from the list, not typed in.
    m_form->dcbPlace->setEditable(false);

    Ui::frmQueryDef &f = *m_form;
    // Each Filter box with the controls it enables. Some of those controls, such as chkNamesLeft
    // and chkWithAncs, are check boxes with a column of their own and therefore appear in m_boxes
    // too.
    m_rules = {
        {f.chkIdFilter, {f.lblIdFrom, f.txtIdFrom, f.lblIdTo, f.txtIdTo}},
        {f.chkPicDateFilter,
         {f.lblPicDateFrom, f.lblSelPicDateFrom, f.cmdSelPicDateFrom, f.lblPicDateTo, f.lblSelPicDateTo,
          f.cmdSelPicDateTo}},
        {f.chkPlaceFilter, {f.dcbPlace}},
        {f.chkTitleFilter, {f.lblTitleContains, f.txtTitleContains}},
        {f.chkFilenameFilter, {f.lblFilenameContains, f.txtFilenameContains}},
        {f.chkModifDateFilter, {f.lblModifDateFrom, f.dtpModifDateFrom, f.lblModifDateTo, f.dtpModifDateTo}},
        {f.chkNamesLeftFilter, {f.chkNamesLeft}},
        {f.chkRectangleFilter, {f.chkRectangle}},
        {f.chkIndiFilter, {f.lblPersName, f.cmdIndex, f.lblSelPersName, f.chkWithAncs, f.chkWithDescs}},
    };
    // Each check box with the column it stands for. ShowRow reads the columns through this table
    // and connectControls writes them through it, so a box missing here would neither show nor
    // store its value.
    m_boxes = {
        {f.chkIdShow, QStringLiteral("IdShow")},
        {f.chkPicDateShow, QStringLiteral("PicDateShow")},
        {f.chkPlaceShow, QStringLiteral("PlaceShow")},
        {f.chkTitleShow, QStringLiteral("TitleShow")},
        {f.chkFilenameShow, QStringLiteral("FilenameShow")},
        {f.chkModifDateShow, QStringLiteral("ModifDateShow")},
        {f.chkNamesLeftShow, QStringLiteral("NamesLeftShow")},
        {f.chkRectangleShow, QStringLiteral("RectangleShow")},
        {f.chkIdFilter, QStringLiteral("IdFilter")},
        {f.chkPicDateFilter, QStringLiteral("PicDateFilter")},
        {f.chkPlaceFilter, QStringLiteral("PlaceFilter")},
        {f.chkTitleFilter, QStringLiteral("TitleFilter")},
        {f.chkFilenameFilter, QStringLiteral("FilenameFilter")},
        {f.chkModifDateFilter, QStringLiteral("ModifDateFilter")},
        {f.chkNamesLeftFilter, QStringLiteral("NamesLeftFilter")},
        {f.chkRectangleFilter, QStringLiteral("RectangleFilter")},
        {f.chkIndiFilter, QStringLiteral("IndiFilter")},
        {f.chkNamesLeft, QStringLiteral("NamesLeft")},
        {f.chkRectangle, QStringLiteral("Rectangle")},
        {f.chkWithAncs, QStringLiteral("WithAncs")},
        {f.chkWithDescs, QStringLiteral("WithDescs")},
    };
    // Has to follow the tables above, because it connects the boxes it finds in m_boxes.
    connectControls();
}

frmQueryDef::~frmQueryDef()
{
    // The recordset belongs to the host and outlives this window, so it must not keep a pointer to
    // it. The flag is set only after addListener, which covers a Form_Load that failed before that
    // point.
    if (m_listening && m_host)
        row().removeListener(this);
    // The place list goes before the recordset it shows.
    m_form->dcbPlace->setRowSource(static_cast<platform::ado::Recordset *>(nullptr), QString());
}

void frmQueryDef::connectControls()
{
    Ui::frmQueryDef &f = *m_form;
    for (const auto &[box, column] : std::as_const(m_boxes)) {
        // The lambda keeps its own copies of box and column, since the loop variables are gone
        // when it runs. Boxes without a filter rule take the same path; ApplyFilterRule finds
        // nothing to do for them.
        connect(box, &QCheckBox::toggled, this, [this, box, column](bool checked) {
            ApplyFilterRule(box);
            WriteField(column, checked);
        });
    }
    // The signal comes with each change of the text, so typing 125 writes 1, 12 and then 125 into
    // the pending edit.
    connect(f.txtIdFrom, &QLineEdit::textChanged, this,
            [this](const QString &text) { WriteId(QStringLiteral("IdFrom"), text); });
    connect(f.txtIdTo, &QLineEdit::textChanged, this,
            [this](const QString &text) { WriteId(QStringLiteral("IdTo"), text); });
    connect(f.txtTitleContains, &QLineEdit::textChanged, this,
            [this](const QString &text) { WriteField(QStringLiteral("TitleContains"), text); });
    connect(f.txtFilenameContains, &QLineEdit::textChanged, this,
            [this](const QString &text) { WriteField(QStringLiteral("FilenameContains"), text); });
    // This signal is handled without a text, so the place is read back from the control.
    connect(f.dcbPlace, &platform::forms::DataCombo::changed, this,
            [this] { WriteField(QStringLiteral("Place"), m_form->dcbPlace->text()); });
    connect(f.dtpModifDateFrom, &QDateEdit::dateChanged, this,
            [this](QDate date) { WriteField(QStringLiteral("ModifDateFrom"), date); });
    connect(f.dtpModifDateTo, &QDateEdit::dateChanged, this,
            [this](QDate date) { WriteField(QStringLiteral("ModifDateTo"), date); });
    connect(f.cmdSelPicDateFrom, &QPushButton::clicked, this, &frmQueryDef::cmdSelPicDateFrom_Click);
    connect(f.cmdSelPicDateTo, &QPushButton::clicked, this, &frmQueryDef::cmdSelPicDateTo_Click);
    connect(f.cmdIndex, &QPushButton::clicked, this, &frmQueryDef::cmdIndex_Click);
    connect(f.cmdSave, &QPushButton::clicked, this, &frmQueryDef::cmdSave_Click);
    connect(f.cmdRun, &QPushButton::clicked, this, &frmQueryDef::cmdRun_Click);
    connect(f.cmdClose, &QPushButton::clicked, this, &frmQueryDef::cmdClose_Click);
}

// The row is never copied: each call gives the shared recordset at its present position. That
// position must not move while the editor is open, or the edits would land in another query.
platform::ado::Recordset &frmQueryDef::row() const
{
    return m_host->PicListQueries();
}

void frmQueryDef::Form_Load(AlbumHost &host)
{
    m_host = &host;
    const QString itemsText =
        QStringLiteral("Use 'Display' column to select what items will be shown in the list. Use 'Filter' "
                       "and 'Selection Criteria' to show only some of your picture records.");
    m_form->lblPopFieldsTitle->setText(itemsText);
    m_form->lblOtherFieldsTitle->setText(itemsText);
    m_form->lblSelectByIndi->setText(
        QStringLiteral("Check 'Filter' to enable picture selection by person present in the picture. Click "
                       "'Index' to select that person. You can also include that person's ancestors "
                       "descendants."));
    m_form->tabPicListQuery->setCurrentWidget(m_form->tabSelectionByIndividuals);

    ShowRow();

    // A new query's row is still pending, so Save is available from the start; a stored query gets
    // it with the first change. IsLoaded is asked first, so the flag is read only from a list
    // window that is already there.
    const bool newQuery =
        platform::forms::IsLoaded<frmQueries>() && platform::forms::Get<frmQueries>().blnNewQuery;
    m_form->cmdSave->setEnabled(newQuery);
    // The listener is added after the row has been shown and Save has been set, so neither step
    // can be taken for a change by the user.
    row().addListener(this);
    m_listening = true;
}

// Showing the row is no change of it: the controls keep their signals to
// themselves meanwhile.
void frmQueryDef::ShowRow()
{
    const platform::ado::Recordset &rst = row();
    Ui::frmQueryDef &f = *m_form;
    // The blockers live until the function returns, so signals stay off through the last setDate
    // and ShowPerson. A control connected to WriteField but left out here would write its value
    // back while it is being shown and enable Save.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (QObject *control :
         std::initializer_list<QObject *>{f.txtIdFrom, f.txtIdTo, f.txtTitleContains, f.txtFilenameContains,
                                          f.dcbPlace, f.dtpModifDateFrom, f.dtpModifDateTo})
        quiet.push_back(std::make_unique<QSignalBlocker>(control));
    for (const auto &[box, column] : std::as_const(m_boxes))
        quiet.push_back(std::make_unique<QSignalBlocker>(box));

    for (const auto &[box, column] : std::as_const(m_boxes))
        box->setChecked(flag(rst, column));
    // With the toggled signals blocked, the enabled states do not follow the boxes by themselves,
    // so the rules are applied by hand once all boxes are set.
    for (const FilterRule &rule : std::as_const(m_rules))
        ApplyFilterRule(rule.box);

    f.txtIdFrom->setText(textOf(rst, QStringLiteral("IdFrom")));
    f.txtIdTo->setText(textOf(rst, QStringLiteral("IdTo")));
    f.lblSelPicDateFrom->setText(dateLabel(rst.value(QStringLiteral("PicDateFrom"))));
    f.lblSelPicDateTo->setText(dateLabel(rst.value(QStringLiteral("PicDateTo"))));
    ShowPlaces();
    f.txtTitleContains->setText(textOf(rst, QStringLiteral("TitleContains")));
    f.txtFilenameContains->setText(textOf(rst, QStringLiteral("FilenameContains")));
    f.dtpModifDateFrom->setDate(pickerDate(rst.value(QStringLiteral("ModifDateFrom"))));
    f.dtpModifDateTo->setDate(pickerDate(rst.value(QStringLiteral("ModifDateTo"))));
    ShowPerson();
}

void frmQueryDef::ShowPlaces()
{
    // Form_Load may run again on the same window, and a recordset has to be closed before it can
    // be opened anew.
    if (m_rstPlaces.isOpen())
        m_rstPlaces.close();
    // Grouping and sorting use the same collation, so places that compare equal under KVTEXT give
    // a single entry.
    m_rstPlaces.open(QStringLiteral("SELECT Place FROM AlbumTOC GROUP BY Place COLLATE KVTEXT "
                                    "ORDER BY Place COLLATE KVTEXT"),
                     store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                     platform::ado::LockType::ReadOnly);
    // The combo box reads from m_rstPlaces, which is a member and stays open for that reason.
    m_form->dcbPlace->setRowSource(&m_rstPlaces, QStringLiteral("Place"));
    m_form->dcbPlace->setText(textOf(row(), QStringLiteral("Place")));
}

void frmQueryDef::ShowPerson()
{
    // Cleared first, so that the early return and a person who is not found both leave the label
    // empty and not with an earlier name.
    m_form->lblSelPersName->clear();
    const Value id = row().value(QStringLiteral("IndiId"));
    if (id.isNull())
        return;
    platform::ado::Recordset rst;
    // In SQL a null makes the whole concatenation null, hence coalesce around each part. The fixed
    // separators stay even when a part is missing: surname Smith and given name John alone give
    // "Smith,  John ", with two spaces after the comma and one at the end.
    rst.open(QStringLiteral("SELECT coalesce(Surname, '') || ', ' || coalesce(Title, '') || ' ' || "
                            "coalesce(GivenName, '') || ' ' || coalesce(Suffix, '') AS FullName "
                            "FROM Indi WHERE Id = ?"),
             store::session().cnnFamilyFile, platform::ado::CursorType::Static,
             platform::ado::LockType::ReadOnly, platform::ado::Source::Text, {id});
    // A person no longer in the family file leaves the label empty.
    if (!rst.eof())
        m_form->lblSelPersName->setText(rst.value(QStringLiteral("FullName")).toString());
    rst.close();
}

// Enables or disables the controls that belong to box and does nothing for a box without a rule.
// The values in the controls are left alone, so turning a filter off and on again brings back the
// same criteria.
void frmQueryDef::ApplyFilterRule(const QCheckBox *box)
{
    for (const FilterRule &rule : std::as_const(m_rules)) {
        if (rule.box != box)
            continue;
        for (QWidget *control : rule.controls)
            control->setEnabled(box->isChecked());
    }
}

// The recordset calls this before a field changes, whichever control caused it. The enabled state
// of Save thus doubles as the mark for unsaved changes, which cmdClose_Click relies on.
void frmQueryDef::willChangeField(platform::ado::Recordset &, const QStringList &, bool &)
{
    m_form->cmdSave->setEnabled(true);
}

// Changes only the pending edit; nothing is stored until StoreRow. Errors are reported here
// because the callers are signal handlers, and an exception must not run on into Qt's event loop.
void frmQueryDef::WriteField(const QString &column, const Value &value)
{
    try {
        row().setValue(column, value);
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
    }
}

void frmQueryDef::WriteId(const QString &column, const QString &text)
{
    // The validator lets through nine digits at most, and 999999999 still fits an int. The text
    // that fails to convert is the empty box, which writes an empty Value and so removes the
    // bound.
    bool ok = false;
    const int id = text.toInt(&ok);
    WriteField(column, ok ? Value(id) : Value());
}

void frmQueryDef::cmdSelPicDateFrom_Click()
{
    SelectPicDate(QStringLiteral("PicDateFrom"), m_form->lblSelPicDateFrom);
}

void frmQueryDef::cmdSelPicDateTo_Click()
{
    SelectPicDate(QStringLiteral("PicDateTo"), m_form->lblSelPicDateTo);
}

void frmQueryDef::SelectPicDate(const QString &column, QLabel *label)
{
    const Value stored = row().value(column);
    // Without a stored date the dialog starts from the code for no date.
    const QString code = stored.isNull() ? store::NoDateCode : stored.toString();
    const dialogs::DateChoice choice = dialogs::ChooseDate(this, code);
    // Without a change, or without a text to show for it, both the label and the row keep what
    // they had.
    if (!choice.changed || choice.display.isEmpty())
        return;
    // The label takes the readable text and the column the encoded date; ShowRow later gets the
    // text back from the code through FormatEncodedDate.
    label->setText(choice.display);
    WriteField(column, choice.code);
}

void frmQueryDef::cmdIndex_Click()
{
    // The name index is opened the first time it is needed. The message appears only when it is
    // neither open nor can be opened.
    if (!store::session().rstIndex->isOpen() && !store::OpenNameIndex()) {
        platform::MsgBox(QStringLiteral("The index of names does not exist. It will be generated when you  "
                                        "import a GEDCOM file."),
                         platform::mb::OKOnly + platform::mb::Exclamation);
        return;
    }
    // The choice comes back in store::strSelIndiName and store::lngSelIndiId. An empty name means
    // there is no one to take over, and the label and the row stay as they are.
    dialogs::PickPerson(this);
    if (store::strSelIndiName.isEmpty())
        return;
    m_form->lblSelPersName->setText(store::strSelIndiName);
    // Only the id is stored; ShowPerson looks the name up again the next time the query is opened.
    WriteField(QStringLiteral("IndiId"), store::lngSelIndiId);
}

// Stores the pending edit. On failure the message is shown and the edit is not cancelled, so the
// callers keep the window open and the user can correct the values or close.
bool frmQueryDef::StoreRow()
{
    try {
        row().update();
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
        return false;
    }
    return true;
}

void frmQueryDef::cmdSave_Click()
{
    // Save is disabled only after the row is stored; after a failure it stays enabled, and Close
    // still asks before dropping the changes.
    if (StoreRow())
        m_form->cmdSave->setEnabled(false);
}

void frmQueryDef::cmdRun_Click()
{
    platform::forms::WindowHourglass hourglass(this);
    // The row is stored before its name is handed over, so a query that could not be saved is not
    // run and the window stays open.
    if (!StoreRow())
        return;
    m_host->setQuery2Run(textOf(row(), QStringLiteral("QueryName")));
    hide();
}

void frmQueryDef::cmdClose_Click()
{
    // An enabled Save means unsaved changes. No is the default button, so pressing Enter by habit
    // does not lose them.
    if (m_form->cmdSave->isEnabled()) {
        const platform::Answer answer = platform::MsgBox(
            QStringLiteral("You are about to lose all changes you have made in this query.") + crlf + crlf +
                QStringLiteral("Click Yes to cancel all changes, otherwise click No, then Save."),
            platform::mb::YesNo + platform::mb::Exclamation + platform::mb::DefaultButton2);
        if (answer != platform::Answer::Yes)
            return;
    }
    // Drops the pending edit; for a new query that was never saved this removes its row
    // altogether.
    row().cancelUpdate();
    // The empty name tells the calling list window that there is nothing to run, so it stays open.
    m_host->setQuery2Run(QString());
    hide();
}

// Escape and the close box both arrive here. Passing them to Close asks the same question about
// unsaved changes, and as QDialog::reject is not called, answering No keeps the window open.
void frmQueryDef::reject()
{
    cmdClose_Click();
}

void ShowQueryDef(AlbumHost &host, QWidget *owner)
{
    frmQueryDef &window = platform::forms::Get<frmQueryDef>();
    try {
        // Loading reads places and the person from the family file, which can fail, so it runs
        // inside the try before anything is shown.
        window.Form_Load(host);
    } catch (const platform::Error &e) {
        // The editor never opened: leave as Close would, with nothing pending
        // and no error running on through the calling window's event loop.
        platform::forms::Unload<frmQueryDef>();
        // Also drops the row that the new-query dialog may have left pending for this editor.
        host.PicListQueries().cancelUpdate();
        host.setQuery2Run(QString());
        platform::MsgBox(e.description());
        return;
    }
    platform::ui().showModal(&window, owner);
    // Destroying the window takes its listener off the recordset before the calling window goes on
    // using it.
    platform::forms::Unload<frmQueryDef>();
}

} // namespace queries
