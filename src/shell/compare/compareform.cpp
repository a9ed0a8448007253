/*
 * Compares the settings a file holds for the program's modules with what the module pages show and
 * with the factory defaults, and lists only the settings where these three differ. Open reads the
 * file into file_, one image per module memory, and asks ReadMemory for module memories not yet
 * read. Refresh then builds list_, and Fill turns each row into a tree item that holds its index
 * into list_, so the tree must be refilled whenever list_ changes. The module and page filters
 * hide rows. Take copies the file's bits or the defaults into the selected settings' page controls
 * and memories, then rebuilds everything and reports counts in the note.
 */
#include "compareform.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>

#include "bound/controls/kvdata.h"
#include "catalogue/fileimage.h"
#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehost.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

namespace korvan {

namespace {

// Builds the QString from a UTF-16 literal, so the Cyrillic captions do not depend on how the
// compiler reads narrow string literals.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// A value that is not known (a memory not read).
const char16_t *Unknown = u"-";

// Under this role the setting column holds the row's index into list_, and SettingOf reads it
// back.
constexpr int SettingRole = Qt::UserRole;

// Sets both the bold font and the pale background when marked and clears both when not, so a cell
// never keeps only half of the highlight.
void Mark(QTreeWidgetItem *item, int column, bool marked)
{
    QFont font = item->font(column);
    font.setBold(marked);
    item->setFont(column, font);
    item->setBackground(column, marked ? QBrush(QColor(0xFF, 0xEC, 0xB3)) : QBrush());
}

} // namespace

// The Take buttons start disabled and follow the selection. The window is non-modal, so the pages
// stay usable while it is open.
TCompareForm::TCompareForm(TPageHost &pages, TLanDevices &devices, QWidget *parent)
    : QDialog(parent), pages_(pages), devices_(devices), catalogue_(TCatalogue::Program()),
      moduleFilter_(new QComboBox), pageFilter_(new QComboBox), rows_(new QTreeWidget),
      note_(new QLabel), takeFile_(new QPushButton(U(u"Взять из файла"))),
      takeDefault_(new QPushButton(U(u"Взять по умолчанию")))
{
    setObjectName(QStringLiteral("CompareForm"));
    setWindowTitle(U(u"Сравнение с файлом"));
    setModal(false);
    // Sized on the parent's screen, or on the primary screen when there is no parent.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(OpeningGeometry(screen->availableGeometry()));

    auto *filters = new QHBoxLayout;
    auto *moduleLabel = new QLabel(U(u"Модуль:"));
    moduleLabel->setBuddy(moduleFilter_);
    auto *pageLabel = new QLabel(U(u"Страница:"));
    pageLabel->setBuddy(pageFilter_);
    moduleFilter_->setObjectName(QStringLiteral("ModuleFilter"));
    pageFilter_->setObjectName(QStringLiteral("PageFilter"));
    moduleFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pageFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filters->addWidget(moduleLabel);
    filters->addWidget(moduleFilter_);
    filters->addSpacing(12);
    filters->addWidget(pageLabel);
    filters->addWidget(pageFilter_);
    filters->addStretch(1);

    rows_->setObjectName(QStringLiteral("CompareRows"));
    rows_->setColumnCount(ColumnCount);
    rows_->setHeaderLabels({U(u"Настройка"), U(u"Модуль"), U(u"Файл"), U(u"По умолчанию")});
    rows_->setRootIsDecorated(false);
    rows_->setUniformRowHeights(true);
    rows_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rows_->header()->setSectionResizeMode(colSetting, QHeaderView::Stretch);
    rows_->header()->setStretchLastSection(false);
    for (int c = colModule; c < ColumnCount; ++c)
        rows_->header()->setSectionResizeMode(c, QHeaderView::Interactive);
    rows_->setTextElideMode(Qt::ElideRight);
    // A resize of the viewport refits the value columns through eventFilter, because their width
    // limit is a share of the viewport's width.
    rows_->viewport()->installEventFilter(this);

    note_->setObjectName(QStringLiteral("CompareNote"));
    note_->setWordWrap(true);

    takeFile_->setObjectName(QStringLiteral("btnTakeFile"));
    takeDefault_->setObjectName(QStringLiteral("btnTakeDefault"));
    auto *refresh = new QPushButton(U(u"Обновить"));
    refresh->setObjectName(QStringLiteral("btnRefresh"));
    auto *close = new QPushButton(U(u"Закрыть"));
    close->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(takeFile_);
    buttons->addWidget(takeDefault_);
    buttons->addStretch(1);
    buttons->addWidget(refresh);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(rows_, 1);
    layout->addWidget(note_);
    layout->addLayout(buttons);

    // The page list is rebuilt before filtering because it holds only the pages of the chosen
    // module.
    connect(moduleFilter_, &QComboBox::activated, this, [this] {
        RefillFilters();
        ApplyFilters();
    });
    connect(pageFilter_, &QComboBox::activated, this, [this] { ApplyFilters(); });
    connect(takeFile_, &QPushButton::clicked, this, [this] { TakeFromFile(); });
    connect(takeDefault_, &QPushButton::clicked, this, [this] { TakeDefaults(); });
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // A row whose index no longer fits list_ gives no setting and emits nothing.
    connect(rows_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (const TSetting *s = SettingOf(item)) emit GoTo(s->PageName(), s->Name());
    });
    const auto selectionChanged = [this] {
        const bool any = !rows_->selectedItems().isEmpty();
        takeFile_->setEnabled(any);
        takeDefault_->setEnabled(any);
    };
    connect(rows_, &QTreeWidget::itemSelectionChanged, this, selectionChanged);
    // Run once here so the Take buttons start disabled while the tree is still empty.
    selectionChanged();
}

// Takes nine tenths of the width and seventeen twentieths of the height and centres the result.
// For 1920×1040 at (0,0): the size is 1728×884 and the offset is ((1920−1728)/2, (1040−884)/2) =
// (96, 78).
QRect TCompareForm::OpeningGeometry(const QRect &available)
{
    const QSize size(available.width() * 9 / 10, available.height() * 17 / 20);
    return QRect(available.topLeft() + QPoint((available.width() - size.width()) / 2,
                                              (available.height() - size.height()) / 2),
                 size);
}

bool TCompareForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rows_->viewport() && event->type() == QEvent::Resize) FitColumns();
    return QDialog::eventFilter(watched, event);
}

// Each value column gets the widest visible text plus padding, and at least its header's hint. The
// cap is a fifth of the viewport, so a 1000-pixel viewport gives at most 200 pixels. The stretched
// setting column takes the rest. The row scan stops once the cap is reached, because no wider text
// could change the result.
void TCompareForm::FitColumns()
{
    QHeaderView *header = rows_->header();
    const int cap = rows_->viewport()->width() / 5;
    // The item view's margins around a cell's text, and some room to spare.
    const int padding =
        2 * (rows_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rows_) + 1) + 6;
    for (int c = colModule; c < ColumnCount; ++c) {
        int wanted = header->sectionSizeHint(c);
        for (int r = 0; r < rows_->topLevelItemCount(); ++r) {
            const QTreeWidgetItem *item = rows_->topLevelItem(r);
            if (item->isHidden()) continue;
            wanted = std::max(wanted, QFontMetrics(item->font(c)).horizontalAdvance(item->text(c)) +
                                          padding);
            if (wanted >= cap) break;
        }
        header->resizeSection(c, std::min(wanted, cap));
    }
}

// file_ is cleared first so a second Open keeps nothing of the previous file. Only memories with a
// non-empty image are kept, so a memory the file lacks produces no rows at all.
void TCompareForm::Open(const QString &fileName)
{
    TFileRW file(fileName, false);
    file_.clear();
    // The file is read through a device list of its own: reading a file counts as hearing
    // from a module, which must not touch the presence the window knows.
    TLanDevices names;
    for (std::uint8_t address : catalogue_.Modules()) {
        for (TMemoryLocation mem : catalogue_.MemoriesOf(address)) {
            TDeviceMemoryItem *item = names.ItemByAddr(address, mem);
            if (!item) continue;
            TMemoryImage image = FileImage(file, *item);
            if (!image.Bytes.empty()) file_[{address, mem}] = std::move(image);
        }
    }
    fileName_ = fileName;
    problems_ = file.Problems();
    setWindowTitle(U(u"Сравнение с файлом ") + QFileInfo(fileName).fileName());

    // The module's side is what its pages show: memories not read yet are read once.
    for (const auto &[key, image] : file_) {
        TDeviceMemoryItem *item = devices_.ItemByAddr(key.first, key.second);
        if (item && !item->IsValid() && ReadMemory)
            ReadMemory(key.first, static_cast<TMemoryLocation>(key.second));
    }
    Refresh();
}

// Null when the page is not hosted or has no child with the setting's name, and every caller then
// treats the module value as unknown.
QObject *TCompareForm::Component(const TSetting &setting) const
{
    TKVFrame *page = pages_.Page(setting.PageName());
    return page ? page->findChild<QObject *>(setting.Name()) : nullptr;
}

// Falls back to the bus address as a number, so a module missing from the device list still gets a
// name in the rows and filters.
QString TCompareForm::ModuleName(int address) const
{
    TLanDevice *device = devices_.DeviceByAddr(address);
    return device ? device->Name() : QString::number(address);
}

// Reads the stored row index and bounds-checks it against list_, giving null for a missing item or
// a stale index.
const TSetting *TCompareForm::SettingOf(const QTreeWidgetItem *item) const
{
    if (!item) return nullptr;
    const auto index = item->data(colSetting, SettingRole).toULongLong();
    return index < list_.size() ? list_[index].Setting : nullptr;
}

// Copies every valid storable memory of each module named in the file, not only the memories the
// file holds, because a setting's value and default may read other memories of its module.
TMemoryImages TCompareForm::ModuleImages() const
{
    TMemoryImages module;
    for (const auto &[key, image] : file_) {
        TLanDevice *device = devices_.DeviceByAddr(key.first);
        for (int i = 0; device && i < device->Count(); ++i) {
            TDeviceMemoryItem *item = device->Item(i);
            if (!item->IsValid() || !InMemorySet(StorableMemories, item->MemID())) continue;
            module[{key.first, item->MemID()}].Bytes.assign(item->Data(),
                                                            item->Data() + item->Size());
        }
    }
    return module;
}

// The selection is kept as setting pointers because Fill recreates every item.
void TCompareForm::Refresh()
{
    // The selection survives, by setting.
    std::vector<const TSetting *> selected;
    for (QTreeWidgetItem *item : rows_->selectedItems())
        selected.push_back(SettingOf(item));

    // The factory values that depend on the module's configuration (the main unit's
    // assignments on its board) are those of the module, as "Взять по умолчанию" gives them.
    const TMemoryImages module = ModuleImages();

    list_.clear();
    for (const TSetting &s : catalogue_.Settings()) {
        const auto file = file_.find({s.LanAddr(), s.Mem()});
        if (file == file_.end()) continue;
        const auto own = module.find({s.LanAddr(), s.Mem()});
        // The default comes from the module's own images when its memory is read, and from the
        // file's images otherwise.
        const TSettingValue byDefault =
            own != module.end() ? s.DefaultValue(own->second, OtherMemories(module, s.LanAddr()))
                                : s.DefaultValue(file->second, OtherMemories(file_, s.LanAddr()));
        TRow row{&s, U(Unknown), s.Value(file->second, OtherMemories(file_, s.LanAddr())).Text,
                 byDefault.Text};
        // The module value and the lock come only from a bound page control whose memory is valid.
        // Otherwise the row keeps "-" and stays unlocked.
        auto *control = dynamic_cast<IBoundControl *>(Component(s));
        if (control && control->GetMem() && control->GetMem()->IsValid()) {
            row.Module = control->AsString();
            row.Locked = control->IsReadOnly();
        }
        // A value without a factory default is compared with the file only.
        if (!s.HasDefault()) row.Default = QStringLiteral("-");
        // A row is left out when all three values agree, or when the module matches the file and
        // there is no default. Module "5", file "5", default "7" stays listed. An unread module
        // ("-") against file "5" also stays listed.
        if (row.Module == row.File && (row.File == row.Default || !s.HasDefault())) continue;
        list_.push_back(row);
    }
    Fill();
    // Reselects the rows whose setting was selected before the rebuild.
    for (int i = 0; i < rows_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = rows_->topLevelItem(i);
        if (std::find(selected.begin(), selected.end(), SettingOf(item)) != selected.end())
            item->setSelected(true);
    }

    QStringList note;
    // "No settings of known modules" takes precedence over "everything matches", and the file's
    // read problems are added after either.
    if (file_.empty())
        note << U(u"В файле нет настроек известных модулей.");
    else if (list_.empty())
        note << U(u"Модуль, файл и значения по умолчанию совпадают.");
    if (!problems_.isEmpty())
        note << U(u"Файл прочитан не полностью: ") + problems_.join(QStringLiteral("; "));
    note_->setText(note.join(QLatin1Char('\n')));
}

// Each item stores the index i of its row. The module and file columns light up together when
// those two differ. The default column lights up when it differs from the module, which includes
// "-" for a setting without a default, unless the module is also "-".
void TCompareForm::Fill()
{
    rows_->clear();
    for (std::size_t i = 0; i < list_.size(); ++i) {
        const TRow &row = list_[i];
        const TSetting &s = *row.Setting;
        auto *item = new QTreeWidgetItem;
        item->setText(
            colSetting,
            QStringList{ModuleName(s.LanAddr()), s.PageCaption(), s.Category(), s.Caption()}.join(
                QStringLiteral(" / ")));
        item->setData(colSetting, SettingRole, static_cast<qulonglong>(i));
        item->setText(colModule, row.Module);
        item->setText(colFile, row.File);
        item->setText(colDefault, row.Default);
        // A text too long for its column is cut; the hint has all of it.
        for (int c = colSetting; c < ColumnCount; ++c)
            item->setToolTip(c, item->text(c));
        Mark(item, colModule, row.Module != row.File);
        Mark(item, colFile, row.File != row.Module);
        Mark(item, colDefault, row.Default != row.Module);
        // A locked row is greyed, and its tooltips are replaced by the lock notice, overwriting
        // the full-text hints set above.
        if (row.Locked) {
            for (int c = 0; c < ColumnCount; ++c) {
                item->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
                item->setToolTip(c, U(u"Заблокировано модулем"));
            }
        }
        rows_->addTopLevelItem(item);
    }
    // Refilling keeps the chosen module and page when they still appear among the new rows.
    RefillFilters();
    ApplyFilters();
}

// Entry 0 of each box is the "all" entry, so a choice is read as text only above index 0. It is
// restored as indexOf+1, which gives 0 when the name has gone. For modules ["A","B"], a choice of
// "B" returns to index 2; if B's rows vanish, indexOf gives −1 and the box falls back to "all".
void TCompareForm::RefillFilters()
{
    // The module list from the rows; the page list from the rows of the chosen module.
    const QString module =
        moduleFilter_->currentIndex() > 0 ? moduleFilter_->currentText() : QString();
    const QString page = pageFilter_->currentIndex() > 0 ? pageFilter_->currentText() : QString();
    QStringList modules;
    QStringList pages;
    for (const TRow &row : list_) {
        const QString name = ModuleName(row.Setting->LanAddr());
        if (!modules.contains(name)) modules << name;
        if ((module.isEmpty() || name == module) && !pages.contains(row.Setting->PageCaption()))
            pages << row.Setting->PageCaption();
    }
    moduleFilter_->clear();
    moduleFilter_->addItem(U(u"Все модули"));
    moduleFilter_->addItems(modules);
    moduleFilter_->setCurrentIndex(std::max(0, static_cast<int>(modules.indexOf(module)) + 1));
    pageFilter_->clear();
    pageFilter_->addItem(U(u"Все страницы"));
    pageFilter_->addItems(pages);
    pageFilter_->setCurrentIndex(std::max(0, static_cast<int>(pages.indexOf(page)) + 1));
}

// Hidden rows are also deselected, so the Take buttons and Take see only rows the user can see.
// The columns are refitted afterwards because FitColumns measures visible rows only.
void TCompareForm::ApplyFilters()
{
    const QString module =
        moduleFilter_->currentIndex() > 0 ? moduleFilter_->currentText() : QString();
    const QString page = pageFilter_->currentIndex() > 0 ? pageFilter_->currentText() : QString();
    for (int i = 0; i < rows_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = rows_->topLevelItem(i);
        const TSetting *s = SettingOf(item);
        const bool shown = s && (module.isEmpty() || ModuleName(s->LanAddr()) == module) &&
                           (page.isEmpty() || s->PageCaption() == page);
        item->setHidden(!shown);
        if (!shown) item->setSelected(false);
    }
    FitColumns();
}

int TCompareForm::TakeFromFile()
{
    return Take(false);
}

int TCompareForm::TakeDefaults()
{
    return Take(true);
}

// The checks run in a fixed order: no control, no valid memory or no file memory counts as
// unknown; then a locked control; then, for defaults, KeepOnClear. Each selected row adds to
// exactly one counter.
int TCompareForm::Take(bool defaults)
{
    int taken = 0;
    int locked = 0;
    int unknown = 0;
    int kept = 0;
    int otherBoard = 0;
    for (QTreeWidgetItem *item : rows_->selectedItems()) {
        if (item->isHidden()) continue;
        const TSetting *s = SettingOf(item);
        QObject *component = s ? Component(*s) : nullptr;
        auto *control = dynamic_cast<IBoundControl *>(component);
        TBaseDeviceMemoryItem *mem = control ? control->GetMem() : nullptr;
        const auto file = s ? file_.find({s->LanAddr(), s->Mem()}) : file_.end();
        if (!mem || !mem->IsValid() || file == file_.end()) {
            ++unknown;
            continue;
        }
        // What the module locks stays as it is, as on the page.
        if (control->IsReadOnly()) {
            ++locked;
            continue;
        }
        auto *data = qobject_cast<TKVData *>(component);
        // A value without a factory default of its own (a radio chip's register) stays too.
        if (defaults && control->Binding().KeepOnClear) {
            ++kept;
            continue;
        }
        if (defaults) {
            // SetDefault goes through the control. For a TKVData the memory is also flagged as
            // modified, because its default lands straight in the image.
            control->SetDefault();
            // A data item puts its default straight into the image.
            if (data) mem->SetModified(true);
        } else {
            // TakeBits belongs to TDeviceMemoryItem, so a memory of any other kind counts as
            // unknown.
            auto *item = dynamic_cast<TDeviceMemoryItem *>(mem);
            if (!item) {
                ++unknown;
                continue;
            }
            // The file's bits go into the memory as an edit and the pages show them: every kind
            // of setting reaches the module at the next write, whatever its page's store does
            // with values it did not see edited (a telephone number). A value that depends on
            // the module's board and reads otherwise on it (an assignment from a file of
            // another board) is not taken.
            const std::vector<std::uint8_t> &bytes = file->second.Bytes;
            // Every address of the setting's bit masks must be held by the file's image; otherwise
            // nothing is taken.
            const auto bits = s->Bits();
            if (!std::all_of(bits.begin(), bits.end(),
                             [&](const auto &b) { return file->second.Holds(b.first); })) {
                ++unknown;
                continue;
            }
            // For a board-dependent setting, the file's masked bits are laid over a copy of the
            // module's image: own 0xA0, file 0x0F, mask 0x0F gives 0xAF. If the value read on that
            // image differs from the file's value, the setting counts as another board and the
            // module is left untouched. Addresses beyond either image's size are skipped in the
            // overlay.
            if (s->Row().MemoryDefault != nullptr) {
                TMemoryImages module = ModuleImages();
                TMemoryImage &own = module[{s->LanAddr(), s->Mem()}];
                for (const auto &[address, mask] : bits) {
                    if (address >= own.Size() || address >= file->second.Size()) continue;
                    auto &byte = own.Bytes[static_cast<std::size_t>(address)];
                    byte = static_cast<std::uint8_t>((byte & ~mask) |
                                                     (bytes[static_cast<std::size_t>(address)] & mask));
                }
                const QString wanted =
                    s->Value(file->second, OtherMemories(file_, s->LanAddr())).Text;
                if (s->Value(own, OtherMemories(module, s->LanAddr())).Text != wanted) {
                    ++otherBoard;
                    continue;
                }
            }
            // A failed TakeBits counts as unknown and moves on to the next row.
            try {
                item->TakeBits(bits, bytes);
            } catch (const std::exception &) {
                ++unknown;
                continue;
            }
            // Repaints the data item's control so its page shows the new bits.
            if (data && data->Control()) data->Control()->update();
        }
        ++taken;
    }
    // Refresh rewrites the rows and the note, so the summary is built afterwards.
    Refresh();
    QStringList note;
    note << U(u"Взято значений: %1").arg(taken);
    if (locked) note << U(u"заблокировано модулем: %1").arg(locked);
    if (unknown) note << U(u"нет данных модуля: %1").arg(unknown);
    if (kept) note << U(u"без значения по умолчанию: %1").arg(kept);
    if (otherBoard) note << U(u"не подходит к плате модуля: %1").arg(otherBoard);
    // The counts come first, followed by the note Refresh just wrote, for example "Взято значений:
    // 3, заблокировано модулем: 1".
    note_->setText(note.join(QStringLiteral(", ")) +
                   (note_->text().isEmpty() ? QString() : QLatin1Char('\n') + note_->text()));
    return taken;
}

// For a TKVData the widget to focus is its control. Every ancestor category panel is expanded, and
// every category list scrolls the widget into view, before focus is set. With no page or no widget
// it does nothing.
void TCompareForm::FocusSetting(TKVFrame *page, const QString &component)
{
    if (!page) return;
    QObject *object = page->findChild<QObject *>(component);
    QWidget *widget = qobject_cast<QWidget *>(object);
    if (auto *data = qobject_cast<TKVData *>(object)) widget = data->Control();
    if (!widget) return;
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *category = qobject_cast<TCategoryPanel *>(w)) category->SetCollapsed(false);
        if (auto *list = qobject_cast<TCategoryPanels *>(w)) list->ensureWidgetVisible(widget);
    }
    widget->setFocus(Qt::OtherFocusReason);
}

} // namespace korvan
