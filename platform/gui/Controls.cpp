#include "Controls.h"

#include "DialogService.h"
#include "Forms.h"

#include "Strings.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>
#include <iterator>

TCheckBox::TCheckBox(QWidget* parent) : TCheckBox(QString(), parent) {}

TCheckBox::TCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  connect(this, &QCheckBox::toggled, this, &TCheckBox::OnClick);
}

TRadioButton::TRadioButton(QWidget* parent) : TRadioButton(QString(), parent) {}

TRadioButton::TRadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
  connect(this, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) emit OnClick();
  });
}

void TRadioButton::Uncheck() {
  if (!isChecked()) return;
  const QSignalBlocker blocker(this);
  const bool exclusive = autoExclusive();
  setAutoExclusive(false);
  setChecked(false);
  setAutoExclusive(exclusive);
}

// What the user may type or paste into an edit; text set from code is not
// checked.
class TEditValidator : public QValidator {
 public:
  static qsizetype NonDigits(const QString& text) {
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c < u'0' || c > u'9'; });
  }
  explicit TEditValidator(TEdit* edit) : QValidator(edit), edit_(edit) {}
  State validate(QString& input, int&) const override {
    if (edit_->settingFromCode_) return Acceptable;
    if (edit_->upperCase_) input = input.toUpper();
    // No character that is not a digit may come in; one set from code may
    // still be deleted.
    if (edit_->digitsOnly_ && NonDigits(input) > NonDigits(edit_->accepted_)) return Invalid;
    // A longer text set from code may still be shortened.
    if (edit_->maxLength_ > 0 && input.size() > edit_->maxLength_ && input.size() > edit_->accepted_.size())
      return Invalid;
    return Acceptable;
  }

 private:
  TEdit* edit_;
};

void TRadioButton::enterEvent(QEnterEvent* event) {
  QRadioButton::enterEvent(event);
  emit OnMouseEnter();
}

void TRadioButton::leaveEvent(QEvent* event) {
  QRadioButton::leaveEvent(event);
  emit OnMouseLeave();
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    accepted_ = text;
    emit OnChange();
  });
}

void TEdit::setText(const QString& text) {
  const bool before = settingFromCode_;
  settingFromCode_ = true;
  QLineEdit::setText(text);
  settingFromCode_ = before;
}

void TEdit::InstallValidator() {
  if (!dynamic_cast<const TEditValidator*>(validator())) setValidator(new TEditValidator(this));
}

void TEdit::SetUpperCase() {
  upperCase_ = true;
  InstallValidator();
}

void TEdit::SetDigitsOnly() {
  digitsOnly_ = true;
  InstallValidator();
}

void TEdit::SetMaxLength(int length) {
  maxLength_ = length;
  InstallValidator();
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  const char16_t typed = KeyChar(*event);
  if (!OnKeyPress || typed == 0 || typed == 9 || typed == 13 || typed == 27) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  char16_t key = typed;
  RunGuarded([&] { OnKeyPress(key); });
  if (key == typed) {
    QLineEdit::keyPressEvent(event);
  } else if (key == 8) {
    backspace();
  } else if (key != 0) {
    insert(QString(QChar(key)));
  }
  event->accept();
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, [this](int) { emit OnChange(); });
}

void TComboBox::showPopup() {
  if (OnDropDown) RunGuarded(OnDropDown);
  QComboBox::showPopup();
}

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  connect(this, &QDateEdit::dateChanged, this, [this](QDate) {
    if (!settingFromCode_) emit OnChange();
  });
}

namespace {
// Marks a change made by code for the duration of one setter.
struct FromCode {
  bool& flag;
  bool before;
  explicit FromCode(bool& f) : flag(f), before(f) { flag = true; }
  ~FromCode() { flag = before; }
};
}  // namespace

bool TDateTimePicker::focusNextPrevChild(bool next) { return QAbstractSpinBox::focusNextPrevChild(next); }

void TDateTimePicker::setDate(QDate date) {
  FromCode guard(settingFromCode_);
  QDateEdit::setDate(date);
}

void TDateTimePicker::setDateTime(const QDateTime& dateTime) {
  FromCode guard(settingFromCode_);
  QDateEdit::setDateTime(dateTime);
}

void TDateTimePicker::setMinimumDate(QDate date) {
  FromCode guard(settingFromCode_);
  QDateEdit::setMinimumDate(date);
}

void TDateTimePicker::setMaximumDate(QDate date) {
  FromCode guard(settingFromCode_);
  QDateEdit::setMaximumDate(date);
}

void TDateTimePicker::setDateRange(QDate min, QDate max) {
  FromCode guard(settingFromCode_);
  QDateEdit::setDateRange(min, max);
}

namespace {

template <class W>
W* Placed(W* widget, const char* name, int left, int top, int width, int height) {
  if (name) widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

}  // namespace

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                 int height) {
  return Placed(new QLabel(text, parent), name, left, top, width, height);
}

TEdit* NewEdit(QWidget* parent, const char* name, int left, int top, int width, int height) {
  return Placed(new TEdit(parent), name, left, top, width, height);
}

TCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height) {
  return Placed(new TCheckBox(caption, parent), name, left, top, width, height);
}

TRadioButton* NewRadioButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                             int width, int height) {
  return Placed(new TRadioButton(caption, parent), name, left, top, width, height);
}

TComboBox* NewComboBox(QWidget* parent, const char* name, int left, int top, int width, int height) {
  return Placed(new TComboBox(parent), name, left, top, width, height);
}

TDateTimePicker* NewDatePicker(QWidget* parent, const char* name, int left, int top, int width, int height) {
  return Placed(new TDateTimePicker(parent), name, left, top, width, height);
}

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height) {
  return Placed(new QGroupBox(caption, parent), name, left, top, width, height);
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height) {
  auto* button = Placed(new QPushButton(caption, parent), name, left, top, width, height);
  button->setAutoDefault(false);
  return button;
}

QToolButton* NewToolButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                           int width, int height) {
  auto* button = Placed(new QToolButton(parent), name, left, top, width, height);
  button->setText(caption);
  return button;
}

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QIcon& glyph, const char* hint, int left,
                            int top) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(glyph);
  button->setAutoRaise(true);
  button->setGeometry(left, top, 23, 22);
  if (hint) button->setToolTip(QString::fromUtf8(hint));
  return button;
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {}

void SetFontColor(QWidget* control, TColor color) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, ColorToQColor(color));
  palette.setColor(QPalette::Text, ColorToQColor(color));
  control->setPalette(palette);
}

void SetControlColor(QWidget* control, TColor color) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, ColorToQColor(color));
  control->setPalette(palette);
}

TImage::TImage(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

void TImage::SetPicture(const QPixmap* picture) {
  if (picture && !picture->isNull())
    setPixmap(*picture);
  else
    clear();
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
  QLabel::mouseDoubleClickEvent(event);
  emit OnDblClick();
}

std::unique_ptr<QPixmap> LoadPicture(const std::string& path) {
  auto picture = std::make_unique<QPixmap>();
  if (!picture->load(QString::fromStdString(path))) return nullptr;
  return picture;
}

// The items of a TCheckListBox: texts and objects as given, one tick each.
class TCheckListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(items.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!Valid(index)) return {};
    const size_t row = static_cast<size_t>(index.row());
    switch (role) {
      case Qt::DisplayRole:
        return QString::fromStdString(items[row].first);
      case Qt::CheckStateRole:
        return static_cast<int>(ticks[row] ? Qt::Checked : Qt::Unchecked);
      case Qt::UserRole:
        return QVariant::fromValue<qlonglong>(items[row].second);
      default:
        return {};
    }
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return Valid(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                        : Qt::NoItemFlags;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!Valid(index) || role != Qt::CheckStateRole) return false;
    SetTick(index.row(), static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
    return true;
  }

  void Append(std::vector<std::pair<std::string, intptr_t>> more) {
    if (more.empty()) return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    if (items.empty())
      items = std::move(more);
    else
      items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    ticks.resize(items.size(), false);
    endInsertRows();
  }
  void SetTick(int row, bool on) {
    if (row < 0 || row >= rowCount() || ticks[static_cast<size_t>(row)] == on) return;
    ticks[static_cast<size_t>(row)] = on;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
  }
  bool Valid(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.row() >= 0 && index.row() < rowCount();
  }

  std::vector<std::pair<std::string, intptr_t>> items;
  std::vector<bool> ticks;
};

TCheckListBox::TCheckListBox(QWidget* parent) : QListView(parent), items_(new TCheckListModel(this)) {
  setModel(items_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // One line of text each: the layout need not measure every item.
  setUniformItemSizes(true);
}

void TCheckListBox::AddItems(std::vector<std::pair<std::string, intptr_t>> items) {
  items_->Append(std::move(items));
}

void TCheckListBox::AddItem(const std::string& text, intptr_t object) { items_->Append({{text, object}}); }

int TCheckListBox::Count() const { return items_->rowCount(); }

bool TCheckListBox::Checked(int index) const {
  return index >= 0 && index < Count() && items_->ticks[static_cast<size_t>(index)];
}

void TCheckListBox::SetChecked(int index, bool checked) { items_->SetTick(index, checked); }

intptr_t TCheckListBox::Objects(int index) const {
  return index >= 0 && index < Count() ? items_->items[static_cast<size_t>(index)].second : 0;
}

std::string TCheckListBox::Items(int index) const {
  return index >= 0 && index < Count() ? items_->items[static_cast<size_t>(index)].first : std::string();
}

void TCheckListBox::setCurrentRow(int index) { setCurrentIndex(items_->index(index)); }

QRect TCheckListBox::CheckBoxRect(int index) const {
  if (index < 0 || index >= Count()) return {};
  const QModelIndex item = items_->index(index);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(item);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  option.checkState = Checked(index) ? Qt::Checked : Qt::Unchecked;
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void TCheckListBox::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) RunGuarded(OnMouseDown);
  QListView::mousePressEvent(event);
}

void TCheckListBox::keyPressEvent(QKeyEvent* event) {
  if (OnKeyDown) {
    uint16_t key = VirtualKeyFromQt(event->key());
    RunGuarded([&] { OnKeyDown(key); });
    if (key == 0) {
      event->accept();
      return;
    }
  }
  QListView::keyPressEvent(event);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (maxLength_ <= 0) return;
    const QString text = toPlainText();
    if (text.size() <= maxLength_) return;
    QTextCursor cursor = textCursor();
    const int position = std::min<int>(cursor.position(), maxLength_);
    QSignalBlocker block(this);
    setPlainText(text.left(maxLength_));
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
  });
}

void TMemo::SetMaxLength(int length) { maxLength_ = length; }

std::string TMemo::Text() const { return toPlainText().toStdString(); }

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {up_, down_}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
  }
  connect(up_, &QToolButton::clicked, this, [this] { RunGuarded([this] { Step(0); }); });
  connect(down_, &QToolButton::clicked, this, [this] { RunGuarded([this] { Step(1); }); });
}

void TUpDown::SetAssociate(std::function<std::string()> read, std::function<void(const std::string&)> write) {
  read_ = std::move(read);
  write_ = std::move(write);
}

void TUpDown::Step(int button) {
  int position = Position;
  if (read_) TryStrToInt(Trim(read_()), position);
  position = std::clamp(position, Min, Max);
  if (button == 0)
    position = position < Max ? position + 1 : (Wrap ? Min : Max);
  else
    position = position > Min ? position - 1 : (Wrap ? Max : Min);
  Position = position;
  if (write_) write_(std::to_string(position));
  emit OnClick(button);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}
