/*
 * An in-memory table with a cursor, whose records hold optional strings: no value means null.
 * Append opens an empty buffer, the fields write into it, and Post copies it to the end of the
 * records. Fields hold no data themselves; they read and write through their dataset, so the same
 * field object shows the buffer during an insert and the current record otherwise. Moving the
 * cursor or appending again posts a pending insert first.
 */
#include "VirtualTable.h"

#include "Encoding.h"
#include "Exceptions.h"
#include "Strings.h"

namespace {

// The first maxChars characters of a UTF-8 text.
std::string CutToChars(std::string_view text, int maxChars) {
  size_t pos = 0;
  for (int n = 0; n < maxChars && pos < text.size(); ++n) {
    char32_t cp;
    DecodeUtf8(text, pos, cp);
  }
  return std::string(text.substr(0, pos));
}

}  // namespace

bool TField::IsNull() const { return !owner_.Value(index_).has_value(); }

std::string TField::AsString() const {
  const auto& v = owner_.Value(index_);
  return v ? *v : std::string();
}

int TField::AsInteger() const {
  const auto& v = owner_.Value(index_);
  // Only an integer field reads null as 0; in other types null goes to StrToInt as an empty
  // string.
  if (!v && type_ == ftInteger) return 0;
  return StrToInt(v ? *v : std::string());
}

void TField::SetAsString(std::string_view value) {
  // Fetched first, so a write outside an insert raises an error before any conversion.
  auto& slot = owner_.EditValue(index_);
  switch (type_) {
    // An empty text makes an integer null, while string and memo fields store it as a non-null
    // empty value. Integers are stored in the normal form of std::to_string, and strings are cut
    // to size_ characters, not bytes.
    case ftInteger:
      if (value.empty())
        slot.reset();
      else
        slot = std::to_string(StrToInt(value));
      break;
    case ftString:
      slot = CutToChars(value, size_);
      break;
    case ftMemo:
      slot = std::string(value);
      break;
  }
}

void TField::SetAsInteger(int value) { SetAsString(std::to_string(value)); }

void TField::Clear() { owner_.EditValue(index_).reset(); }

TDataSet::TDataSet(std::string name) : name_(std::move(name)) {}
TDataSet::~TDataSet() = default;

// Fields can be added while records exist: these and the insert buffer grow by a null value, which
// keeps each field's index valid in every record. Names that differ only in case count as
// duplicates.
void TDataSet::AddField(const std::string& name, TFieldType type, int size) {
  if (FindField(name)) throw EDatabaseError(name_ + ": Feld '" + name + "' ist bereits definiert.");
  const int index = FieldCount();
  fields_.push_back(
      std::unique_ptr<TField>(new TField(*this, name, type, type == ftString ? size : 0, index)));
  for (TRecord& r : records_) r.resize(fields_.size());
  buffer_.resize(fields_.size());
}

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount())
    throw EDatabaseError(name_ + ": Feldindex " + std::to_string(index) +
                         " außerhalb des gültigen Bereichs.");
  return fields_[index].get();
}

TField* TDataSet::FindField(std::string_view name) const {
  const std::string wanted = AnsiUpperCase(name);
  for (const auto& f : fields_)
    if (AnsiUpperCase(f->FieldName()) == wanted) return f.get();
  return nullptr;
}

TField* TDataSet::FieldByName(std::string_view name) const {
  if (TField* f = FindField(name)) return f;
  throw EDatabaseError(name_ + ": Feld '" + std::string(name) + "' nicht gefunden.");
}

// Drops a pending insert without posting it; the field definitions stay.
void TDataSet::Clear() {
  records_.clear();
  state_ = dsBrowse;
  current_ = -1;
  eof_ = true;
}

void TDataSet::Append() {
  CheckBrowseMode();
  buffer_.assign(fields_.size(), std::nullopt);
  state_ = dsInsert;
}

void TDataSet::Post() {
  if (state_ != dsInsert) throw EDatabaseError(name_ + ": Datenmenge ist nicht im Einfügemodus.");
  records_.push_back(buffer_);
  state_ = dsBrowse;
  // The new record becomes the current one, so its values can be read straight after Post.
  current_ = RecordCount() - 1;
  eof_ = false;
}

void TDataSet::CheckBrowseMode() {
  if (state_ == dsInsert) Post();
}

void TDataSet::First() {
  CheckBrowseMode();
  current_ = records_.empty() ? -1 : 0;
  eof_ = records_.empty();
}

// At the last record the cursor stays put and only eof_ is set. After First on three records, the
// third Next ends the loop with RecNo still 3.
void TDataSet::Next() {
  CheckBrowseMode();
  if (current_ + 1 < RecordCount())
    ++current_;
  else
    eof_ = true;
}

int TDataSet::RecNo() const { return current_ + 1; }

const std::optional<std::string>& TDataSet::Value(int index) const {
  // Static because a reference is returned; it stands for null when there is no current record.
  static const std::optional<std::string> none;
  if (state_ == dsInsert) return buffer_[index];
  if (current_ < 0 || current_ >= RecordCount()) return none;
  return records_[current_][index];
}

// Only the insert buffer can be written; posted records cannot be changed through their fields.
std::optional<std::string>& TDataSet::EditValue(int index) {
  if (state_ != dsInsert) throw EDatabaseError(name_ + ": Datenmenge ist nicht im Einfügemodus.");
  return buffer_[index];
}
