/*
 * Leads the user through four steps that edit one setup: its row in rstWebSiteInfo, its trees in
 * rstTreeHeads and its items in rstSelectedItems, all shared with the other setup windows. The
 * setup's controls write into the current row as they change; the Sink hears of it and enables
 * Save, and SaveSetup stores the three recordsets in one transaction. FinishSetup hands them to
 * the site build. RunWizard needs the setup's row current; it calls Form_Load, shows the window
 * until it no longer asks to be shown again, unloads it and returns how it ended.
 */
#include "site/wizard/frmSiteWizard.h"
#include "ui_frmSiteWizard.h"

#include "site/build/site_build.h"
#include "site/wizard/frmItems2Include.h"
#include "site/wizard/frmNewSetup.h"
#include "site/wizard/frmSelFolder.h"
#include "site/wizard/frmSetups.h"
#include "site/wizard/numbered_texts.h"
#include "site/wizard/setups.h"
#include "site/wizard/style_sample.h"
#include "platform/app/program.h"
#include "platform/forms/field_binder.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/blob.h"
#include "store/session.h"
#include "store/helpers.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QRegularExpressionValidator>

namespace site::wizard {

using platform::ado::EditMode;
using platform::ado::Recordset;
using platform::ado::Value;

namespace {

const QString crlf = QStringLiteral("\r\n");

// Red is the lowest byte, then green, then blue: 0x0080FF gives red 255, green 128, blue 0. Bits
// above the lowest 24 are ignored.
QColor colorOf(qint64 number)
{
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

// The inverse of colorOf: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. An alpha value
// is not kept.
qint64 numberOf(const QColor &color)
{
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

// A stored file type as a file name's extension: letters and digits only.
QString safeExtension(const QString &type)
{
    QString extension;
    // Dots and slashes drop out, so "../gif" becomes "gif"; the limit of 128 also drops letters
    // outside ASCII. The result may be empty.
    for (const QChar c : type)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            extension += c;
    return extension;
}

// Runs one step of the load; a Null field or a failure leaves its control
// as it was.
template<typename Show> void loadField(const Recordset &rst, const QString &field, Show show)
{
    // The show step runs inside the try as well, so an Error from either the read or the control
    // ends this field only and the load goes on with the next.
    try {
        const Value value = rst.value(field);
        if (!value.isNull())
            show(value);
    } catch (const platform::Error &) {
    }
}

} // namespace

// The three recordsets' notifications: any field change enables Save; the
// tree rows' moves keep the tree editor in step.
class frmSiteWizard::Sink final : public platform::ado::RecordsetListener {
public:
    explicit Sink(frmSiteWizard &wizard) : m_wizard(wizard) {}
    // The recordsets outlive the wizard and would otherwise go on calling a listener that no
    // longer exists.
    ~Sink() override { detach(); }

    void attach()
    {
        for (Recordset *rst : recordsets())
            rst->addListener(this);
    }
    // Runs twice in an ordinary close, from Form_Unload and again from the destructor, so removing
    // a listener that is already gone has to stay harmless.
    void detach()
    {
        for (Recordset *rst : recordsets())
            rst->removeListener(this);
    }

    // This also fires for the writes made while the controls are being loaded, which is why
    // Form_Load sets the Save button after them.
    void fieldChangeComplete(Recordset &, const QStringList &, bool) override { m_wizard.EnableSave(); }
    void moveComplete(Recordset &rst, platform::ado::MoveReason, bool) override
    {
        // Moves in the setup row and the items have no editor that must follow them.
        if (&rst == rstTreeHeads.get())
            m_wizard.rstTreeHeads_MoveComplete();
    }

private:
    static std::array<Recordset *, 3> recordsets()
    {
        return {rstWebSiteInfo.get(), rstSelectedItems.get(), rstTreeHeads.get()};
    }
    frmSiteWizard &m_wizard;
};

frmSiteWizard::frmSiteWizard(QWidget *parent)
    : QDialog(parent), m_form(std::make_unique<Ui::frmSiteWizard>()), m_sink(std::make_unique<Sink>(*this)),
      m_treeFields(std::make_unique<platform::forms::FieldBinder>())
{
    InitWizardResources();
    m_form->setupUi(this);
    // Only the title is asked for, without a close box, so the usual ways out are the wizard's own
    // buttons; RunWizard still handles a window closed otherwise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setFixedSize(size());
    Ui::frmSiteWizard &f = *m_form;
    // The index in this array is the step number used by GoToStep.
    fraStep = {f.fraStep_0, f.fraStep_1, f.fraStep_2, f.fraStep_3};
    // The index decides the action in cmdNav_Click: 1 cancels, 2 saves, 3 goes back, 4 goes on, 5
    // finishes.
    cmdNav = {f.cmdNav_0, f.cmdNav_1, f.cmdNav_2, f.cmdNav_3, f.cmdNav_4, f.cmdNav_5};
    // The frames are laid over each other at the place of the first; GoToStep shows one at a time.
    for (QGroupBox *frame : fraStep)
        frame->setGeometry(fraStep[0]->geometry());

    // The position in this list is what PageStyle stores, 0 for Old Book and 1 for Memories, so
    // reordering the entries would change the meaning of stored setups.
    f.cboPageStyle->addItems({QStringLiteral("Old Book"), QStringLiteral("Memories")});
    f.cboDispTypes->addItems(
        {QStringLiteral("Outline"), QStringLiteral("Descendant Tree"), QStringLiteral("Fanvine")});
    QFont bold = f.lblSample->font();
    bold.setBold(true);
    f.lblSample->setFont(bold);

    for (size_t i = 0; i < cmdNav.size(); ++i)
        connect(cmdNav[i], &QPushButton::clicked, this, [this, i] { cmdNav_Click(int(i)); });
    // The clicked signal comes only from the user, not from setChecked, so LoadFields calls these
    // handlers itself. The text boxes use textChanged, which also fires when code sets the text.
    connect(f.optStandalone, &QRadioButton::clicked, this, &frmSiteWizard::optStandalone_Click);
    connect(f.optSubsite, &QRadioButton::clicked, this, &frmSiteWizard::optSubsite_Click);
    connect(f.txtHomePage, &QLineEdit::textChanged, this,
            [this](const QString &text) { WriteField(QStringLiteral("HomePageName"), text); });
    connect(f.txtSiteTitle, &QLineEdit::textChanged, this,
            [this](const QString &text) { WriteField(QStringLiteral("SiteTitle"), text); });
    connect(f.txtTitleStory, &QPlainTextEdit::textChanged, this,
            [this] { WriteField(QStringLiteral("TitleStory"), m_form->txtTitleStory->toPlainText()); });
    connect(f.txtWebPageFolder, &QLineEdit::textChanged, this,
            [this](const QString &text) { WriteField(QStringLiteral("WebPageFolder"), text); });
    connect(f.cmdSelectPic, &QPushButton::clicked, this, &frmSiteWizard::cmdSelectPic_Click);
    // Like clicked, activated is raised by the user's choice and not by setCurrentIndex.
    connect(f.cboPageStyle, &QComboBox::activated, this, &frmSiteWizard::cboPageStyle_Click);
    connect(f.cmdTextColor, &QPushButton::clicked, this, &frmSiteWizard::cmdTextColor_Click);
    connect(f.cmdBgColor, &QPushButton::clicked, this, &frmSiteWizard::cmdBgColor_Click);
    connect(f.cmdSample, &QPushButton::clicked, this, &frmSiteWizard::cmdSample_Click);
    connect(f.cmdSelectItems, &QPushButton::clicked, this, &frmSiteWizard::cmdSelectItems_Click);
    connect(f.cmdBrowse, &QPushButton::clicked, this, &frmSiteWizard::cmdBrowse_Click);
    connect(f.chkOnlyPicsWithFamily, &QCheckBox::clicked, this, &frmSiteWizard::chkOnlyPicsWithFamily_Click);
    connect(f.chkHideLiving, &QCheckBox::clicked, this, &frmSiteWizard::chkHideLiving_Click);
    connect(f.chkPersPage, &QCheckBox::clicked, this, &frmSiteWizard::chkPersPage_Click);
    // The lowest values bind the arrows only. A typed number can be smaller, so ValidateSetup
    // checks the generations on a page again.
    ConnectNumberBox(f.mskAge, f.updAge, QStringLiteral("MaxPrivacyAge"), 0);
    ConnectNumberBox(f.mskMaxTotalGens, f.updMaxTotalGens, QStringLiteral("MaxTotalGens"), 2);
    ConnectNumberBox(f.mskMaxGensOnPage, f.updMaxGensOnPage, QStringLiteral("MaxGenOnPage"), 2);

    connect(f.cmdAdd, &QPushButton::clicked, this, &frmSiteWizard::cmdAdd_Click);
    connect(f.cmdEdit, &QPushButton::clicked, this, &frmSiteWizard::cmdEdit_Click);
    // A double-click does what the Edit button would, and nothing while that button is disabled.
    connect(f.dtgTreeHeads, &platform::forms::DataGrid::dblClick, this, [this] {
        if (m_form->cmdEdit->isEnabled())
            cmdEdit_Click();
    });
    connect(f.cmdDelete, &QPushButton::clicked, this, &frmSiteWizard::cmdDelete_Click);
    connect(f.cmdIndex, &QPushButton::clicked, this, &frmSiteWizard::cmdIndex_Click);
    connect(f.cmdApply, &QPushButton::clicked, this, &frmSiteWizard::cmdApply_Click);
    connect(f.cmdCancel, &QPushButton::clicked, this, &frmSiteWizard::cmdCancel_Click);
}

frmSiteWizard::~frmSiteWizard()
{
    // Takes the window off the shared recordsets even when the load stopped halfway.
    Form_Unload();
}

// Couples a text box and an up-down in both directions. The box holds the number that is stored;
// the up-down follows it while the user types, and writes into it when an arrow is pressed.
void frmSiteWizard::ConnectNumberBox(QLineEdit *box, QSpinBox *upDown, const QString &field, int lowest)
{
    box->setInputMask(QString());
    // Up to three digits, matching the upper limit of 999; an empty box is allowed and stands for
    // an unknown number.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), box));
    upDown->setRange(lowest, 999);
    // Only the arrows of the up-down show; the number is the box's.
    upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    upDown->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; }"));
    upDown->setFocusPolicy(Qt::NoFocus);
    connect(upDown, &QSpinBox::valueChanged, box, [box](int value) {
        // Setting the text raises textChanged below, which is what stores a number chosen with the
        // arrows.
        if (box->text() != QString::number(value))
            box->setText(QString::number(value));
    });
    connect(box, &QLineEdit::textChanged, this, [this, box, upDown, field](const QString &text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        // An emptied box leaves the up-down at its last number, so the next arrow press goes on
        // from there.
        if (ok) {
            // Without the blocker, typing the 1 of "12" into a box whose lowest value is 2 would
            // set the up-down to 2, and that would replace the 1 before the second digit could be
            // typed.
            const QSignalBlocker blocker(upDown);
            upDown->setValue(value);
        }
        WriteNumber(box, field);
    });
}

void frmSiteWizard::WriteField(const QString &field, const Value &value)
{
    // Controls can change while no setup row is current; there is then nowhere to write.
    if (!rstWebSiteInfo->isOpen() || rstWebSiteInfo->bof() || rstWebSiteInfo->eof())
        return;
    try {
        // This only changes the row in memory; SaveSetup stores it.
        rstWebSiteInfo->setValue(field, value);
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
    }
}

void frmSiteWizard::WriteNumber(QLineEdit *box, const QString &field)
{
    bool ok = false;
    const int value = box->text().toInt(&ok);
    // A box without a digit leaves the number unknown.
    WriteField(field, ok ? Value(value) : Value());
}

void frmSiteWizard::EnableSave()
{
    // After a failed store Save stays off however much is still changed, until the setup is opened
    // again.
    cmdNav[2]->setEnabled(!blnStoreFailed);
}

bool frmSiteWizard::Form_Load()
{
    m_loading = true;
    // The Sink listens from here on, so filling the controls below already counts as a change and
    // turns Save on; the button is set right near the end.
    m_sink->attach();
    for (QGroupBox *frame : fraStep)
        frame->hide();
    ApplyResourceCaptions(this);
    // Step 0 needs no validation, so this can run before any field is loaded.
    GoToStep(0, 0);

    // On false RunWizard returns Refused without ever showing the window.
    if (!store::session().blnFamilyFileOpen) {
        platform::MsgBox(QStringLiteral("No family file is currently open. Open an existing ") +
                             QStringLiteral("family file or create a new one."),
                         platform::mb::Exclamation);
        return false;
    }
    // Without individuals there is nobody to put on the pages, so the wizard does not open.
    Recordset count;
    count.open(QStringLiteral("SELECT COUNT(*) AS IndiCount FROM Indi"), store::session().cnnFamilyFile);
    if (count.value(QStringLiteral("IndiCount")).toLongLong() == 0) {
        platform::MsgBox(QStringLiteral("There are no individuals in the family file, ") +
                             QStringLiteral("therefore you cannot create the web pages. You must import ") +
                             QStringLiteral("a GEDCOM file first."),
                         platform::mb::Exclamation);
        return false;
    }

    LoadEmblem();
    LoadFields();
    // Only this first showing of the picker starts in the setup's folder.
    PresetSelFolder(m_form->txtWebPageFolder->text());
    PrepareTrees();
    // Repeats the choice from the radio button, since LoadFields skips these handlers when
    // Standalone cannot be read; the state of the home page box then still agrees with it.
    if (m_form->optStandalone->isChecked())
        optStandalone_Click();
    else
        optSubsite_Click();
    // A new setup has never been stored and can be saved at once; an existing one starts with
    // nothing to save. This must follow the load, whose own writes enable the button.
    cmdNav[2]->setEnabled(strWizardMode == QLatin1String("New"));
    cmdNav[4]->setDefault(true);
    m_loading = false;
    return true;
}

void frmSiteWizard::Form_Unload()
{
    // The picker was preset for this setup; the next wizard presets its own.
    platform::forms::Unload<frmSelFolder>();
    // From here on no change or move in the recordsets reaches this window.
    m_sink->detach();
    // The tree fields and the grid let go of the shared tree rows, which live on after the window.
    // Binding to nothing is repeatable, as the destructor calls this method again.
    m_treeFields->setRecordset(nullptr);
    m_form->dtgTreeHeads->setRecordset(nullptr);
}

void frmSiteWizard::LoadEmblem()
{
    try {
        platform::ado::Field picture = rstWebSiteInfo->field(QStringLiteral("EmblemPicture"));
        // No stored picture: the file name is emptied too, so the build is not given one left from
        // another setup.
        if (picture.actualSize() <= 0) {
            strEmblemFile.clear();
            m_form->imgStep_1->clear();
            return;
        }
        // A name of this run's own folder: nothing of anybody else's stands
        // there, and the stored type cannot lead the name elsewhere.
        const QString extension =
            safeExtension(rstWebSiteInfo->value(QStringLiteral("EmblemFiletype")).toString());
        // A stored type "gif" gives the name emblem.gif in that folder; without a usable type the
        // name is plain emblem, with no dot.
        strEmblemFile = platform::app::tempFolder() + QStringLiteral("/emblem") +
                        (extension.isEmpty() ? QString() : u'.' + extension);
        // The picture is written out as a file because both ShowEmblem and the build take it by
        // path.
        store::SaveBlobToFile(picture, strEmblemFile, qint32(picture.actualSize()), store::BlobSaveThreshold);
        ShowEmblem(strEmblemFile);
    } catch (const platform::Error &) {
    }
}

void frmSiteWizard::ShowEmblem(const QString &path)
{
    QLabel *box = m_form->imgStep_1;
    const QImage image(path);
    // A file that does not load as an image empties the box instead of leaving the previous
    // picture there.
    if (image.isNull()) {
        box->clear();
        return;
    }
    const QSize room = box->contentsRect().size();
    // A picture that fits is shown at its own size and never enlarged. A larger one shrinks with
    // its proportions kept: 400 by 300 in a box of 200 by 200 becomes 200 by 150.
    box->setPixmap(
        QPixmap::fromImage(image.size().boundedTo(room) == image.size()
                               ? image
                               : image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Copies the setup row into the controls, each field on its own, so one unreadable field does not
// stop the rest. Setting a text box also writes the same value back through its textChanged
// handler.
void frmSiteWizard::LoadFields()
{
    const Recordset &rst = *rstWebSiteInfo;
    Ui::frmSiteWizard &f = *m_form;
    // Each helper returns a function that holds the box by value, so it stays usable after the
    // helper has returned.
    const auto text = [](QLineEdit *box) { return [box](const Value &v) { box->setText(v.toString()); }; };
    const auto number = [](QLineEdit *box) {
        return [box](const Value &v) { box->setText(QString::number(v.toLongLong())); };
    };
    loadField(rst, QStringLiteral("HomePageName"), text(f.txtHomePage));
    // Not done through loadField, because that would skip a Null and leave both buttons as they
    // were.
    try {
        // A Null counts as a subsite.
        const bool standalone = rst.value(QStringLiteral("Standalone")).toBool();
        (standalone ? f.optStandalone : f.optSubsite)->setChecked(true);
        // The setChecked call above raises no clicked signal, so the handler is called by hand to
        // enable or disable the home page box.
        standalone ? optStandalone_Click() : optSubsite_Click();
    } catch (const platform::Error &) {
    }
    loadField(rst, QStringLiteral("SiteTitle"), text(f.txtSiteTitle));
    loadField(rst, QStringLiteral("TitleStory"),
              [&f](const Value &v) { f.txtTitleStory->setPlainText(v.toString()); });
    loadField(rst, QStringLiteral("MaxPrivacyAge"), number(f.mskAge));
    loadField(rst, QStringLiteral("HideLiving"), [&](const Value &v) {
        // Only the number 1 checks the box; a Null never gets here and leaves it as designed.
        f.chkHideLiving->setChecked(v.toInt() == 1);
        chkHideLiving_Click();
    });
    loadField(rst, QStringLiteral("MaxTotalGens"), number(f.mskMaxTotalGens));
    loadField(rst, QStringLiteral("MaxGenOnPage"), number(f.mskMaxGensOnPage));
    try {
        f.chkOnlyPicsWithFamily->setChecked(rst.value(QStringLiteral("Pictures4ThisTreeOnly")).toBool());
        chkOnlyPicsWithFamily_Click();
    } catch (const platform::Error &) {
    }
    try {
        const Value pages = rst.value(QStringLiteral("PersPages"));
        // Here a Null does reach the box, as unchecked, and the handler then writes 0 into the
        // row.
        f.chkPersPage->setChecked(!pages.isNull() && pages.toInt() == 1);
        chkPersPage_Click();
    } catch (const platform::Error &) {
    }
    loadField(rst, QStringLiteral("PageStyle"), [&](const Value &v) {
        // A stored number outside the list selects nothing: with two styles, 0 and 1 are accepted
        // and 5 becomes -1.
        f.cboPageStyle->setCurrentIndex(v.toInt() >= 0 && v.toInt() < f.cboPageStyle->count() ? v.toInt()
                                                                                              : -1);
        cboPageStyle_Click();
    });
    // Starting from the label's present colours means that a Null in one field keeps that colour
    // while the other is still applied.
    QColor foreground = f.lblSample->palette().color(QPalette::WindowText);
    QColor background = f.lblSample->palette().color(QPalette::Window);
    loadField(rst, QStringLiteral("CellFg"), [&](const Value &v) { foreground = colorOf(v.toLongLong()); });
    loadField(rst, QStringLiteral("CellBg"), [&](const Value &v) { background = colorOf(v.toLongLong()); });
    SetSampleColors(foreground, background);
    loadField(rst, QStringLiteral("WebPageFolder"), text(f.txtWebPageFolder));
}

void frmSiteWizard::SetSampleColors(const QColor &text, const QColor &background)
{
    // Working on a copy of the whole palette keeps the colours of its other roles.
    QPalette palette = m_form->lblSample->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    m_form->lblSample->setPalette(palette);
}

void frmSiteWizard::optStandalone_Click()
{
    // The home page name belongs to a subsite's parent. The box is only disabled; its text stays
    // in the row.
    m_form->txtHomePage->setEnabled(false);
    WriteField(QStringLiteral("Standalone"), true);
}

void frmSiteWizard::optSubsite_Click()
{
    m_form->txtHomePage->setEnabled(true);
    WriteField(QStringLiteral("Standalone"), false);
}

void frmSiteWizard::chkOnlyPicsWithFamily_Click()
{
    // This field takes a bool, while the two check boxes below store the number 1 or 0, which
    // LoadFields compares with 1.
    WriteField(QStringLiteral("Pictures4ThisTreeOnly"), m_form->chkOnlyPicsWithFamily->isChecked());
}

void frmSiteWizard::chkHideLiving_Click()
{
    WriteField(QStringLiteral("HideLiving"), m_form->chkHideLiving->isChecked() ? 1 : 0);
}

void frmSiteWizard::chkPersPage_Click()
{
    WriteField(QStringLiteral("PersPages"), m_form->chkPersPage->isChecked() ? 1 : 0);
}

void frmSiteWizard::cboPageStyle_Click()
{
    WriteField(QStringLiteral("PageStyle"), m_form->cboPageStyle->currentIndex());
}

void frmSiteWizard::cmdSelectPic_Click()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Open Picture");
    request.filter = QStringLiteral("Pictures (*.gid;*.gif; *.jpg)|*.gid; *.gif; *.jpg");
    request.hideReadOnly = true;
    request.initialFolder = platform::app::programFolder();
    const std::optional<QString> chosen = platform::ui().openFile(request);
    // Cancelling the file dialog is also the way to remove a picture: with one showing the user is
    // asked, without one nothing happens.
    if (!chosen) {
        if (m_form->imgStep_1->pixmap().isNull())
            return;
        const platform::Answer answer =
            platform::MsgBox(QStringLiteral("Do you want to clear the existing ") +
                                 QStringLiteral("picture or to leave it as is? ") + crlf + crlf +
                                 QStringLiteral("(Yes to clear, No to leave as is.)"),
                             platform::mb::YesNo + platform::mb::Question);
        if (answer != platform::Answer::Yes)
            return;
        m_form->imgStep_1->clear();
        strEmblemFile.clear();
        // A Null picture has no size, so the next LoadEmblem finds none and clears the box.
        WriteField(QStringLiteral("EmblemPicture"), Value());
        WriteField(QStringLiteral("EmblemFiletype"), QString());
        return;
    }

    platform::forms::WindowHourglass hourglass(this);
    const QFileInfo file(*chosen);
    // Checked on the file's size before any of it is read; the same size is later passed to the
    // store as a 32-bit number.
    if (file.size() > MaxEmblemBytes) {
        platform::MsgBox(QStringLiteral("The picture \"") + file.fileName() +
                         QStringLiteral("\" is too large for the first page: it may hold at most %1 MB.")
                             .arg(MaxEmblemBytes / (1024 * 1024)));
        return;
    }
    // The reader judges the file by its content, so a file that merely has a picture's name is
    // turned down with the reason.
    QImageReader reader(*chosen);
    if (!reader.canRead()) {
        platform::MsgBox(QStringLiteral("The file \"") + file.fileName() +
                         QStringLiteral("\" cannot be read as a picture: ") + reader.errorString());
        return;
    }
    try {
        // Stored before it is shown: a failing store leaves the old picture.
        store::LoadFileToBlob(*chosen, rstWebSiteInfo->field(QStringLiteral("EmblemPicture")),
                              qint32(file.size()));
        // The suffix is what follows the last dot: "house.old.jpg" stores "jpg". LoadEmblem names
        // its temporary file by it.
        WriteField(QStringLiteral("EmblemFiletype"), file.suffix());
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
        return;
    }
    // For the rest of this run the build takes the user's own file; after the next load it is the
    // copy written out of the row.
    strEmblemFile = *chosen;
    ShowEmblem(*chosen);
}

void frmSiteWizard::cmdTextColor_Click()
{
    ChooseColor(true);
}

void frmSiteWizard::cmdBgColor_Click()
{
    ChooseColor(false);
}

// Serves both colour buttons; the flag selects the palette role and, with it, the CellFg or CellBg
// field.
void frmSiteWizard::ChooseColor(bool text)
{
    const QPalette::ColorRole role = text ? QPalette::WindowText : QPalette::Window;
    const QColor remembered = m_form->lblSample->palette().color(role);
    const std::optional<QColor> chosen = platform::ui().chooseColor(remembered);
    QPalette palette = m_form->lblSample->palette();
    // A cancelled dialog puts the former colour back and writes nothing, so it does not enable
    // Save.
    palette.setColor(role, chosen ? *chosen : remembered);
    m_form->lblSample->setPalette(palette);
    if (chosen)
        WriteField(text ? QStringLiteral("CellFg") : QStringLiteral("CellBg"), numberOf(*chosen));
}

void frmSiteWizard::cmdSample_Click()
{
    ShowStyleSample(this, StyleSampleUrl(m_form->cboPageStyle->currentIndex()));
}

void frmSiteWizard::cmdSelectItems_Click()
{
    // The shared rows, so that their changes enable Save: a new setup's stay
    // pending with the rest of it; an existing setup's are closed here, and
    // the window opens them and stores its OK at once.
    ShowItems2Include(this, rstWebSiteInfo->value(QStringLiteral("SetupName")).toString(), *rstSelectedItems);
}

void frmSiteWizard::cmdBrowse_Click()
{
    // The picker sets the text of this box on OK, and the box's textChanged handler stores it.
    ShowSelFolder(this, m_form->txtWebPageFolder);
}

// Moves to a step, or leaves the window as it is when the step does not exist or validation fails.
// The second argument, the direction, is not used.
void frmSiteWizard::GoToStep(int intStep, int /*intDirection*/)
{
    platform::forms::WindowHourglass hourglass(this);
    if (intStep < 0 || intStep >= int(fraStep.size()))
        return;
    // Checked whenever step 2 is entered, so also when the user comes back to it from step 3.
    if (intStep == 2) {
        if (!ValidateSetup())
            return;
        blnFinishAllowed = false;
    }
    if (intStep == 3) {
        // Finish is allowed on the last step only; going back to step 2 takes the permission away
        // again.
        blnFinishAllowed = true;
        cmdNav[5]->setDefault(true);
    } else {
        // Finish is disabled off the last step: Enter goes on with Next again.
        cmdNav[4]->setDefault(true);
    }
    // intCurStep still names the step being left; it changes in UpdateNavButtons at the very end.
    fraStep[size_t(intCurStep)]->setEnabled(false);
    fraStep[size_t(intStep)]->show();
    // On the first call both steps are 0, and hiding the old frame would hide the one just shown.
    if (intStep != intCurStep)
        fraStep[size_t(intCurStep)]->hide();
    fraStep[size_t(intStep)]->setEnabled(true);
    UpdateWizardCaption(intStep);
    UpdateNavButtons(intStep);
}

// Returns false after telling the user what is missing, so the caller needs no message of its own.
// The checks run in order and stop at the first one that fails.
bool frmSiteWizard::ValidateSetup()
{
    Ui::frmSiteWizard &f = *m_form;
    // The parent's home page matters only to a subsite.
    if (f.optSubsite->isChecked() && f.txtHomePage->text().isEmpty()) {
        platform::MsgBox(QStringLiteral("The homepage filename cannot be empty. ") +
                             QStringLiteral("Please press OK and supply a non-empty filename."),
                         platform::mb::Exclamation);
        return false;
    }
    // An enabled Apply means a tree is still being edited; it is applied first, so that the checks
    // below see it.
    if (f.cmdApply->isEnabled()) {
        f.tabDisplayOptions->setCurrentIndex(4);
        cmdApply_Click();
        // With no name after Apply the entry is not complete, and the user stays on the trees tab.
        if (f.txtName->text().isEmpty())
            return false;
    }
    try {
        // Counted before the clone is walked, so moveFirst has a row to go to.
        if (RowsOf(*rstTreeHeads) == 0) {
            f.tabDisplayOptions->setCurrentIndex(4);
            platform::MsgBox(QStringLiteral("You have not yet defined any tree to build. ") +
                                 QStringLiteral("Please press OK and Add a tree."),
                             platform::mb::Exclamation, QStringLiteral("No trees to build"));
            return false;
        }
        // The clone has a current row of its own; walking rstTreeHeads itself would move the grid
        // and, through the Sink, the tree editor.
        const auto trees = rstTreeHeads->clone(platform::ado::LockType::ReadOnly);
        for (trees->moveFirst(); !trees->eof(); trees->moveNext()) {
            if (trees->value(QStringLiteral("TreeHeadName")).isNull()) {
                f.tabDisplayOptions->setCurrentIndex(4);
                platform::MsgBox(
                    QStringLiteral("You have not yet selected the tree head for at least one tree. ") +
                        QStringLiteral("Please press OK, ") +
                        QStringLiteral("and Edit or Delete that tree definion."),
                    platform::mb::Exclamation, QStringLiteral("No tree head"));
                return false;
            }
        }
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
        return false;
    }
    // An empty box fails here as not a number, and a typed 0 or 1 fails in the next test; both get
    // past the up-down's range.
    bool ok = false;
    const int generations = f.mskMaxGensOnPage->text().toInt(&ok);
    if (!ok) {
        platform::MsgBox(QStringLiteral("The maximum number of generations on a page is not a number."));
        return false;
    }
    if (generations < 2) {
        platform::MsgBox(QStringLiteral("The maximum number of generations on a page ") +
                             QStringLiteral("cannot be less than 2 (we recommend 4 or 5). ") +
                             QStringLiteral("Please press OK, go to General tab ") +
                             QStringLiteral("and select a new value."),
                         platform::mb::Exclamation);
        return false;
    }
    return true;
}

void frmSiteWizard::UpdateNavButtons(int step)
{
    // Back is off on step 0 and Next on step 3, so neither button can ask for a step that does not
    // exist.
    cmdNav[3]->setEnabled(step > 0);
    cmdNav[4]->setEnabled(step < 3);
    // After a failed store Finish stays off even on the last step, since the build would store the
    // setup again.
    cmdNav[5]->setEnabled(blnFinishAllowed && !blnStoreFailed);
    intCurStep = qint16(step);
}

void frmSiteWizard::UpdateWizardCaption(int step)
{
    try {
        // The frame's Tag refers to a numbered text that serves as the step's title. Without a
        // number, a text or a current row the old caption stays.
        const std::optional<int> number =
            ResourceReference(fraStep[size_t(step)]->property("Tag").toString());
        const std::optional<QString> title = number ? LoadResString(*number) : std::nullopt;
        if (!title || !rstWebSiteInfo->isOpen() || rstWebSiteInfo->bof() || rstWebSiteInfo->eof())
            return;
        setWindowTitle(QStringLiteral("Create Web Pages Wizard") + QStringLiteral(" - ") +
                       rstWebSiteInfo->value(QStringLiteral("SetupName")).toString() + QStringLiteral(" - ") +
                       *title);
    } catch (const platform::Error &) {
    }
}

// Answers the buttons by their index in cmdNav; the build also comes through here, with 2, to
// store the setup.
void frmSiteWizard::cmdNav_Click(int index)
{
    switch (index) {
    case 0:
        // No help file of the old kind exists here; the button stays hidden.
        break;
    case 1:
        CancelSetup();
        break;
    case 2:
        SaveSetup();
        break;
    case 3:
        GoToStep(intCurStep - 1, 1);
        break;
    case 4:
        GoToStep(intCurStep + 1, 2);
        break;
    case 5:
        FinishSetup();
        break;
    default:
        break;
    }
}

void frmSiteWizard::CancelSetup()
{
    // An enabled Save is the sign of unsaved changes. Without it, as after a save or a failed
    // store, the wizard closes without asking.
    if (cmdNav[2]->isEnabled()) {
        const platform::Answer answer = platform::MsgBox(
            QStringLiteral("You are about to lose all changes you have made in this setup.") + crlf + crlf +
                QStringLiteral("Click Yes to cancel all changes, otherwise click No, then Save."),
            platform::mb::YesNo + platform::mb::Exclamation + platform::mb::DefaultButton2);
        if (answer != platform::Answer::Yes)
            return;
    }
    // Entries in the tree editor and changes waiting in the recordsets are held in two places, so
    // both are dropped.
    m_treeFields->discard();
    DropPendingChanges();
    // Tells RunWizard that the pending changes are already dealt with.
    end = WizardEnd::Closed;
    hide();
}

// Serves the Save button and the build alike. Failure is reported here and remembered in
// blnStoreFailed; nothing is thrown to the caller for a failing store.
void frmSiteWizard::SaveSetup()
{
    // A tree still being edited is applied first, or it would be missing from the batch; without a
    // name nothing at all is saved.
    if (m_form->cmdApply->isEnabled()) {
        m_form->tabDisplayOptions->setCurrentIndex(4);
        cmdApply_Click();
        if (m_form->txtName->text().isEmpty())
            return;
    }
    // The trees, the setup row and the items are stored together or not at all.
    platform::ado::Connection &connection = *store::session().cnnFamilyFile;
    try {
        connection.beginTrans();
        if (rstTreeHeads->isOpen())
            rstTreeHeads->updateBatch();
        // The setup row is updated only when an edit is pending on it. The other two hold many
        // changed rows and send them as a batch.
        if (rstWebSiteInfo->editMode() != EditMode::None)
            rstWebSiteInfo->update();
        if (rstSelectedItems->isOpen())
            rstSelectedItems->updateBatch();
        connection.commitTrans();
    } catch (const platform::Error &e) {
        if (connection.inTransaction())
            connection.rollbackTrans();
        // The rows stored before the failure were taken back with it, so the
        // open rows no longer tell what is stored: read them again, and let
        // nothing be stored on top of them.
        blnStoreFailed = true;
        // The stored name, not one still being changed, is what the file holds after the rollback.
        // It is taken now because the lines below drop the edit and reread the rows.
        const QString name = rstWebSiteInfo->field(QStringLiteral("SetupName")).originalValue().toString();
        m_treeFields->discard();
        DropPendingChanges();
        // Each recordset has its own try, so one that cannot be read again does not keep the
        // others from it.
        for (Recordset *rst : {rstWebSiteInfo.get(), rstTreeHeads.get(), rstSelectedItems.get()}) {
            try {
                if (rst->isOpen())
                    rst->requery();
            } catch (const platform::Error &) {
            }
        }
        try {
            store::NameInUse(*rstWebSiteInfo, QStringLiteral("SetupName"), name);
        } catch (const platform::Error &) {
        }
        // Takes away Save and Finish at once, which leaves Cancel as the way on that the message
        // names.
        for (int index : {2, 5})
            cmdNav[size_t(index)]->setEnabled(false);
        platform::MsgBox(
            e.description() + crlf + crlf +
            QStringLiteral("Nothing of the setup was saved. Click Cancel, then open the setup again."));
        return;
    }
    // With Save off, Cancel sees nothing unsaved and closes without its question.
    cmdNav[2]->setEnabled(false);
}

void frmSiteWizard::FinishSetup()
{
    if (blnStoreFailed)
        return;
    // This value stays if the build throws, so an error counts as an ended build and the wizard
    // does not come back.
    BuildEnd how = BuildEnd::Stopped;
    // A window may be destroyed while the build runs; its QPointer then turns null and is passed
    // over later.
    std::vector<QPointer<QWidget>> aside;
    {
        platform::forms::WindowHourglass hourglass(this);
        hide();
        // The setup windows make way for the build, and come back with the
        // wizard when it does not start.
        const auto stepAside = [&aside](QWidget &window) {
            if (!window.isVisible())
                return;
            StepAside(&window);
            aside.emplace_back(&window);
        };
        // The new-setup dialog steps aside before the list it was opened from. The loop further
        // down goes backwards, so the list returns first and the dialog after it.
        if (platform::forms::IsLoaded<frmNewSetup>())
            stepAside(platform::forms::Get<frmNewSetup>());
        if (platform::forms::IsLoaded<frmSetups>())
            stepAside(platform::forms::Get<frmSetups>());

        SiteBuildRequest request;
        request.rstWebSiteInfo = rstWebSiteInfo.get();
        request.rstTreeHeads = rstTreeHeads.get();
        const QString setupName = rstWebSiteInfo->value(QStringLiteral("SetupName")).toString();
        // Open item rows are used as they stand, with changes not yet stored; otherwise the list
        // is made from the setup's name.
        request.items = rstSelectedItems->isOpen() ? LoadSelectedItems(*rstSelectedItems, setupName)
                                                   : ItemListForBuild(setupName);
        request.blnPersPages = m_form->chkPersPage->isChecked();
        request.strOutputFolder = m_form->txtWebPageFolder->text();
        request.strEmblemFile = strEmblemFile;
        // The build decides when the setup is stored; the call takes the same path as a click on
        // Save.
        request.storeSetup = [this] { cmdNav_Click(2); };
        const platform::forms::WorkOwner builder(this);
        try {
            how = RunSiteBuild(request);
        } catch (const platform::Error &e) {
            platform::MsgBox(e.description());
        }
    }
    // Only a refused build brings the wizard back; one that was stopped or failed also ends it as
    // Finished, and the setup list then hides too.
    if (how != BuildEnd::Refused) {
        end = WizardEnd::Finished;
        return;
    }
    // Nothing was built: the user is back where Finish was pressed, the setup
    // stored, and can press it again.
    for (auto window = aside.rbegin(); window != aside.rend(); ++window)
        if (*window)
            (*window)->show();
    // RunWizard reads this after the current showing ends and shows the same window again, still
    // on its last step.
    blnShowAgain = true;
}

// Loads, shows and unloads the wizard for the current setup row. Refused means that it was never
// shown, Closed that the user left it, and Finished that a build was run.
WizardEnd RunWizard(QWidget *owner)
{
    frmSiteWizard &wizard = platform::forms::Get<frmSiteWizard>();
    WizardEnd end = WizardEnd::Refused;
    try {
        if (wizard.Form_Load()) {
            do {
                // Cleared before each showing, so the loop goes round again only if Finish sets it
                // anew.
                wizard.blnShowAgain = false;
                platform::ui().showModal(&wizard, owner);
            } while (wizard.blnShowAgain);
            // Copied before Unload, because the member goes with the window.
            end = wizard.end;
            // Closed without Cancel or Finish: nothing unsaved outlives it.
            if (end == WizardEnd::Refused) {
                DropPendingChanges();
                end = WizardEnd::Closed;
            }
        }
    } catch (...) {
        // Whatever was thrown, the window must not stay loaded and listening on the shared
        // recordsets; the error then goes on to the caller, and the setup list shows its text.
        platform::forms::Unload<frmSiteWizard>();
        throw;
    }
    platform::forms::Unload<frmSiteWizard>();
    return end;
}

} // namespace site::wizard
