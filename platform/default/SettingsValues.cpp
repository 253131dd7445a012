#include "SettingsValues.h"

#include <algorithm>

#include "Utf8.h"
#include "XmlChars.h"

namespace vORNSetting {
namespace settings_xml {
namespace {

// Whether character data, as written, is only white space: the layout
// between the elements of a section.
[[nodiscard]] bool isLayout(std::string_view written) {
  return written.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> Values::find(std::string_view key) const {
  if (key.empty() || key.front() != '/' || elements_.empty()) return std::nullopt;
  key.remove_prefix(1);
  const std::size_t* first = children_.data();
  std::size_t count = 1;
  for (;;) {
    const std::size_t slash = key.find('/');
    const std::string_view name = key.substr(0, slash);
    if (name.empty()) return std::nullopt;
    const std::size_t* const end = first + count;
    const std::size_t* const found =
        std::lower_bound(first, end, name, [this](std::size_t number, std::string_view wanted) {
          return textOf(elements_[number].name) < wanted;
        });
    if (found == end) return std::nullopt;
    const Element& element = elements_[*found];
    if (textOf(element.name) != name) return std::nullopt;
    if (slash == std::string_view::npos) return textOf(element.value);
    first = children_.data() + element.firstChild;
    count = element.childCount;
    key.remove_prefix(slash + 1);
  }
}

ValuesBuilder::ValuesBuilder(Values& values) : values_(values) {
  values_.children_.push_back(0);  // the root, when it comes
}

void ValuesBuilder::open(std::string_view name, std::size_t offset) {
  std::string& text = values_.text_;
  const std::size_t number = values_.elements_.size();
  values_.elements_.push_back({{text.size(), name.size()}, {}, 0, 0});
  text.append(name);
  offsets_.push_back(offset);
  if (!open_.empty()) openChildren_.push_back({name, number});
  open_.push_back({number, openValues_.size(), openChildren_.size(), false});
}

void ValuesBuilder::text(std::string_view written) {
  OpenElement& element = open_.back();
  element.holdsText = element.holdsText || !isLayout(written);
  appendNormalizingLineEnds(written, openValues_);
}

void ValuesBuilder::character(char32_t c) {
  open_.back().holdsText = true;
  shared::appendUtf8(openValues_, c);
}

void ValuesBuilder::cdata(std::string_view content) {
  open_.back().holdsText = true;
  appendNormalizingLineEnds(content, openValues_);
}

void ValuesBuilder::close() {
  const OpenElement element = open_.back();
  open_.pop_back();
  std::string& text = values_.text_;
  values_.elements_[element.number].value = {text.size(), openValues_.size() - element.valueAt};
  text.append(openValues_, element.valueAt);
  openValues_.resize(element.valueAt);
  // Of the elements that hold both text and elements, the first in the text
  // is told, with its first child element.
  if (element.holdsText && openChildren_.size() > element.childrenAt) {
    keepFirst(elementInValue_, {offsets_[element.number], element.number, 0,
                                openChildren_[element.childrenAt].number});
  }
  numberChildren(element);
}

// Puts the children of `element` side by side in the order of their names,
// which puts siblings of one name next to each other in the order of the
// text: each after the first is a repeat.
void ValuesBuilder::numberChildren(const OpenElement& element) {
  const auto begin = openChildren_.begin() + static_cast<std::ptrdiff_t>(element.childrenAt);
  // Stable, keeping the order of the text among equal names. Most elements
  // hold one child or none, and std::stable_sort takes a buffer of its own
  // on every call.
  if (openChildren_.end() - begin > 1) {
    std::stable_sort(begin, openChildren_.end(),
                     [](const Child& a, const Child& b) { return a.name < b.name; });
  }
  Values::Element& numbered = values_.elements_[element.number];
  numbered.firstChild = values_.children_.size();
  numbered.childCount = openChildren_.size() - element.childrenAt;
  for (auto child = begin; child != openChildren_.end(); ++child) {
    if (child != begin && child->name == (child - 1)->name) {
      keepFirst(repeat_,
                {offsets_[child->number], element.number, (child - 1)->number, child->number});
    }
    values_.children_.push_back(child->number);
  }
  openChildren_.erase(begin, openChildren_.end());
}

std::optional<ScanFault> ValuesBuilder::finish(std::string_view text) {
  std::optional<ScanFault> fault;
  if (repeat_) {
    fault = ScanFault{repeat_->offset,
                      "a second element " + quote(nameOf(repeat_->second)) + " in " +
                          quote(nameOf(repeat_->parent)) + " (the first is at " +
                          placeOf(text, offsets_[repeat_->first]) +
                          "): a key names one element, so siblings may not share a name"};
  } else if (elementInValue_) {
    fault = ScanFault{offsets_[elementInValue_->second],
                      "an element " + quote(nameOf(elementInValue_->second)) + " in the value of " +
                          quote(nameOf(elementInValue_->parent)) +
                          ": a value is text and holds no elements"};
  }
  offsets_ = {};
  open_ = {};
  openValues_ = {};
  openChildren_ = {};
  values_.text_.shrink_to_fit();
  values_.elements_.shrink_to_fit();
  values_.children_.shrink_to_fit();
  return fault;
}

void ValuesBuilder::keepFirst(std::optional<Found>& kept, const Found& found) {
  if (!kept || found.offset < kept->offset) kept = found;
}

std::string_view ValuesBuilder::nameOf(std::size_t number) const {
  return values_.textOf(values_.elements_[number].name);
}

}  // namespace settings_xml
}  // namespace vORNSetting
