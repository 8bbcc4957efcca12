// Sort keys of texts in the order of a Japanese spreadsheet: blanks and symbols, digits, Latin
// letters, kana in reading order, then kanji. Letter case, character width and hiragana versus
// katakana make no difference; a voiced kana (が) follows its plain sound (か). The order is the
// Japanese collation of ICU compared up to its second level.
//
// The keys of all texts are kept in one buffer, so that sorting many rows compares bytes and
// allocates a few times rather than once per row.
#pragma once

#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

struct UCollator;

namespace tavlo {

class CollationKeys {
 public:
  CollationKeys();
  ~CollationKeys();
  CollationKeys(const CollationKeys&) = delete;
  CollationKeys& operator=(const CollationKeys&) = delete;

  // Adds the key of a text; keys are numbered from 0 in the order they are added.
  void add(QStringView text);
  std::size_t size() const { return starts_.size() - 1; }

  // <0, 0 or >0 as key a sorts before, with or after key b.
  int compare(std::size_t a, std::size_t b) const;
  // The first eight bytes of a key as a number, for a fast first comparison: keys whose
  // prefixes differ compare as their prefixes do.
  std::uint64_t prefix(std::size_t index) const;

 private:
  struct CollatorClose {
    void operator()(UCollator* collator) const;
  };
  std::unique_ptr<UCollator, CollatorClose> collator_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> starts_{0};  // by key, plus the end
};

}  // namespace tavlo
