#pragma once
// The memory dataset the report builders fill and the report engine reads:
// field definitions in order, records appended one at a time, a cursor.
// Texts are UTF-8; a text field holds at most its size in characters.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum TFieldType { ftString, ftInteger, ftMemo };

class TDataSet;

// One field of a dataset; its value is that of the current record (or of the
// record being appended). An unset field is NULL and reads as "".
class TField {
 public:
  const std::string& FieldName() const { return name_; }
  TFieldType DataType() const { return type_; }
  int Size() const { return size_; }  // characters of a text field, else 0
  int Index() const { return index_; }

  bool IsNull() const;
  // Integer fields give their decimal text, NULL gives "".
  std::string AsString() const;
  // NULL integer fields give 0; texts go through the strict conversion, so
  // "" and "12a" raise EConvertError.
  int AsInteger() const;

  // Only while a record is appended. A text is cut to the field's size; an
  // integer field takes the strict conversion of the text ("" makes it NULL).
  void SetAsString(std::string_view value);
  void SetAsInteger(int value);
  void Clear();  // back to NULL

 private:
  friend class TDataSet;
  TField(TDataSet& owner, std::string name, TFieldType type, int size, int index)
      : owner_(owner), name_(std::move(name)), type_(type), size_(size), index_(index) {}

  TDataSet& owner_;
  std::string name_;
  TFieldType type_;
  int size_;
  int index_;
};

// Browse state, or inserting after Append until Post.
enum TDataSetState { dsBrowse, dsInsert };

class TDataSet {
 public:
  explicit TDataSet(std::string name);
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // The component name; the report sees a field as "<Name>.<FieldName>".
  const std::string& Name() const { return name_; }

  // Defines the next field; size counts characters and matters for ftString.
  void AddField(const std::string& name, TFieldType type, int size = 0);
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField* Fields(int index) const;
  // Field names compare without case. FieldByName raises EDatabaseError for
  // a name the dataset lacks; FindField gives nullptr.
  TField* FieldByName(std::string_view name) const;
  TField* FindField(std::string_view name) const;

  // Removes every record; the field definitions stay.
  void Clear();
  // Starts a new record at the end (a pending one is posted first).
  void Append();
  // Stores the appended record, also with no field set; the cursor stays on it.
  void Post();
  TDataSetState State() const { return state_; }

  void First();
  // Moves on; at the last record the cursor stays there and Eof becomes true.
  void Next();
  bool Eof() const { return eof_; }
  int RecordCount() const { return static_cast<int>(records_.size()); }
  // 1-based number of the current record, 0 when there is none.
  int RecNo() const;

 private:
  friend class TField;
  using TRecord = std::vector<std::optional<std::string>>;
  const std::optional<std::string>& Value(int index) const;
  std::optional<std::string>& EditValue(int index);
  void CheckBrowseMode();

  std::string name_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<TRecord> records_;
  TRecord buffer_;  // the record being appended
  TDataSetState state_ = dsBrowse;
  int current_ = -1;
  bool eof_ = true;
};

// The memory table placed on a window (VTPruefuebersicht …).
class TVirtualTable : public TDataSet {
 public:
  using TDataSet::TDataSet;
};
