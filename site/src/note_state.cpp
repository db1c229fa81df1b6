#include "quorvane/site/note_state.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>

#include "address_parts.h"

namespace quorvane {
namespace {

using Json = nlohmann::json;

// Real pages nest about 15 levels; anything far deeper is hostile and ends the read. The parser
// keeps its own nesting on the heap (and the library frees trees without recursion), so the cap
// is no stack guard but keeps a hostile note's tree and the role stack small.
constexpr int kMaxDepth = 512;

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view TrimAsciiSpace(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Part of a script word: `undefinedValue` or `$undefined` are other names, not the value.
bool IsWordByte(char c) {
  return site_detail::IsAsciiAlnum(c) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

size_t FindScriptEnd(std::string_view text) {
  for (size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 1)) {
    if (site_detail::StartsWithNoCase(text.substr(at + 2), "script>")) return at;
  }
  return std::string_view::npos;
}

// Builds a tree for the one part of the state that is kept (a note of noteDetailMap), as the
// library's own tree builder does, from the same events.
class TreeBuilder {
 public:
  bool Done() const { return started_ && stack_.empty(); }
  Json Take() { return std::move(root_); }
  void Reset() {
    root_ = Json();
    stack_.clear();
    member_ = nullptr;
    started_ = false;
  }

  void Value(Json&& value) { Place(std::move(value)); }
  void StartContainer(Json&& empty) { stack_.push_back(Place(std::move(empty))); }
  void EndContainer() { stack_.pop_back(); }
  void Key(std::string& key) { member_ = &(*stack_.back())[std::move(key)]; }

 private:
  Json* Place(Json&& value) {
    if (!started_) {
      started_ = true;
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.get_ref<Json::array_t&>().push_back(std::move(value));
      return &parent.get_ref<Json::array_t&>().back();
    }
    *member_ = std::move(value);
    return member_;
  }

  Json root_;
  std::vector<Json*> stack_;  // open containers; each points into its parent, which is not
                              // touched while the child is open, so the pointers stay valid
  Json* member_ = nullptr;
  bool started_ = false;
};

// Reads the parser's events and keeps only what says which note the page is and that note:
// note.currentNoteId, note.serverRequestInfo.state, the keys of note.noteDetailMap and each
// entry's "note" as a tree. The feed and everything else pass by without being stored.
class StateReader {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return Scalar(Json()); }
  bool boolean(bool value) { return Scalar(Json(value)); }
  bool number_integer(number_integer_t value) { return Scalar(Json(value)); }
  bool number_unsigned(number_unsigned_t value) { return Scalar(Json(value)); }
  bool number_float(number_float_t value, const string_t&) { return Scalar(Json(value)); }
  bool binary(binary_t&) { return false; }  // JSON text never has binary values
  bool string(string_t& value) {
    if (capturing_) {
      builder_.Value(Json(std::move(value)));
      FinishCaptureIfDone();
      return true;
    }
    const Role parent = roles_.back();
    if (parent == Role::kNote && keys_[Index(Role::kNote)] == "currentNoteId") {
      currentNoteId_ = std::move(value);
    } else if (parent == Role::kServerInfo && keys_[Index(Role::kServerInfo)] == "state") {
      requestState_ = std::move(value);
    } else if (parent == Role::kEntry && keys_[Index(Role::kEntry)] == "note") {
      StoreNote(Json(std::move(value)));
    }
    return true;
  }

  bool start_object(std::size_t) { return Start(true); }
  bool start_array(std::size_t) { return Start(false); }
  bool end_object() { return End(); }
  bool end_array() { return End(); }

  bool key(string_t& key) {
    if (capturing_) {
      builder_.Key(key);
      return true;
    }
    const Role parent = roles_.back();
    if (parent == Role::kOther || parent == Role::kArray) return true;
    if (parent == Role::kMap) mapKeys_.push_back(key);
    keys_[Index(parent)] = std::move(key);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  const std::string& currentNoteId() const { return currentNoteId_; }
  const std::string& requestState() const { return requestState_; }
  std::vector<std::string>& mapKeys() { return mapKeys_; }
  const Json* NoteOf(std::string_view id) const {
    for (const auto& [key, note] : notes_) {
      if (key == id) return &note;
    }
    return nullptr;
  }

 private:
  enum class Role : std::uint8_t {
    kTop,         // outside any container
    kRoot,        // the state object
    kNote,        // state.note
    kMap,         // state.note.noteDetailMap
    kEntry,       // one entry of the map
    kServerInfo,  // state.note.serverRequestInfo
    kArray,       // an array nothing is read from
    kOther,       // an object nothing is read from
  };
  static constexpr size_t Index(Role role) { return static_cast<size_t>(role); }

  // The role of a container that opens as the value of the current member of parent.
  Role ChildRole(bool isObject) const {
    const Role parent = roles_.back();
    if (!isObject) return Role::kArray;
    const std::string& key = keys_[Index(parent)];
    switch (parent) {
      case Role::kTop:
        return Role::kRoot;
      case Role::kRoot:
        return key == "note" ? Role::kNote : Role::kOther;
      case Role::kNote:
        if (key == "noteDetailMap") return Role::kMap;
        if (key == "serverRequestInfo") return Role::kServerInfo;
        return Role::kOther;
      case Role::kMap:
        return Role::kEntry;
      default:
        return Role::kOther;
    }
  }

  bool Start(bool isObject) {
    if (++depth_ > kMaxDepth) return false;
    if (capturing_) {
      builder_.StartContainer(isObject ? Json::object() : Json::array());
      return true;
    }
    if (roles_.back() == Role::kEntry && keys_[Index(Role::kEntry)] == "note") {
      capturing_ = true;
      builder_.Reset();
      builder_.StartContainer(isObject ? Json::object() : Json::array());
      return true;
    }
    const Role role = ChildRole(isObject);
    if (role == Role::kNote) {  // a repeated "note" member replaces the first, as in a tree
      currentNoteId_.clear();
      requestState_.clear();
      mapKeys_.clear();
      notes_.clear();
    }
    roles_.push_back(role);
    return true;
  }

  bool End() {
    --depth_;
    if (capturing_) {
      builder_.EndContainer();
      FinishCaptureIfDone();
      return true;
    }
    roles_.pop_back();
    return true;
  }

  bool Scalar(Json&& value) {
    if (capturing_) {
      builder_.Value(std::move(value));
      FinishCaptureIfDone();
    } else if (roles_.back() == Role::kEntry && keys_[Index(Role::kEntry)] == "note") {
      StoreNote(std::move(value));
    }
    return true;
  }

  void FinishCaptureIfDone() {
    if (!builder_.Done()) return;
    capturing_ = false;
    StoreNote(builder_.Take());
  }

  // The entry's key is the map's current key; a repeated key replaces the earlier note.
  void StoreNote(Json&& note) {
    const std::string& entryKey = keys_[Index(Role::kMap)];
    for (auto& [key, stored] : notes_) {
      if (key == entryKey) {
        stored = std::move(note);
        return;
      }
    }
    notes_.emplace_back(entryKey, std::move(note));
  }

  int depth_ = 0;
  bool capturing_ = false;
  TreeBuilder builder_;
  std::vector<Role> roles_{Role::kTop};
  std::string keys_[8];  // the current member name of the open container of each role
  std::string currentNoteId_;
  std::string requestState_;
  std::vector<std::string> mapKeys_;
  std::vector<std::pair<std::string, Json>> notes_;
};

const Json* Member(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

const std::string* StringMember(const Json& object, const char* name) {
  const Json* member = Member(object, name);
  return member ? member->get_ptr<const std::string*>() : nullptr;
}

const Json::array_t* ArrayMember(const Json& object, const char* name) {
  const Json* member = Member(object, name);
  return member ? member->get_ptr<const Json::array_t*>() : nullptr;
}

// An address list without empty entries and repeats, in first-seen order.
class AddressList {
 public:
  explicit AddressList(std::vector<std::string>& list) : list_(list) {}
  void Add(const std::string* address) {
    if (address == nullptr || address->empty() || !seen_.insert(*address).second) return;
    list_.push_back(*address);
  }
  // Each stream's masterUrl, then its backupUrls.
  void AddStreams(const Json::array_t* streams) {
    if (streams == nullptr) return;
    for (const Json& stream : *streams) {
      Add(StringMember(stream, "masterUrl"));
      if (const Json::array_t* backups = ArrayMember(stream, "backupUrls")) {
        for (const Json& backup : *backups) Add(backup.get_ptr<const std::string*>());
      }
    }
  }

 private:
  std::vector<std::string>& list_;
  std::unordered_set<std::string> seen_;
};

NotePicture ReadPicture(const Json& image) {
  NotePicture picture;
  AddressList addresses(picture.displayAddresses);
  addresses.Add(StringMember(image, "urlDefault"));
  if (const Json::array_t* infoList = ArrayMember(image, "infoList")) {
    for (const Json& info : *infoList) {
      const std::string* scene = StringMember(info, "imageScene");
      const std::string* url = StringMember(info, "url");
      if (scene != nullptr && *scene == "WB_DFT" && url != nullptr && !url->empty()) {
        addresses.Add(url);
        break;
      }
    }
  }
  addresses.Add(StringMember(image, "urlPre"));
  addresses.Add(StringMember(image, "url"));
  const Json* livePhoto = Member(image, "livePhoto");
  picture.livePhoto = livePhoto != nullptr && livePhoto->is_boolean() && livePhoto->get<bool>();
  if (picture.livePhoto) {
    if (const Json* stream = Member(image, "stream")) {
      AddressList(picture.motionAddresses).AddStreams(ArrayMember(*stream, "h264"));
    }
  }
  return picture;
}

void ReadNote(const Json& note, NoteState& state) {
  if (const std::string* type = StringMember(note, "type")) state.type = *type;
  if (const std::string* title = StringMember(note, "title")) state.title = *title;
  if (const Json::array_t* images = ArrayMember(note, "imageList")) {
    state.pictures.reserve(images->size());
    for (const Json& image : *images) {
      if (image.is_object()) state.pictures.push_back(ReadPicture(image));
    }
  }
  if (const Json* video = Member(note, "video")) {
    if (const Json* consumer = Member(*video, "consumer")) {
      if (const std::string* key = StringMember(*consumer, "originVideoKey")) {
        state.video.originVideoKey = *key;
      }
    }
    if (const Json* media = Member(*video, "media")) {
      if (const Json* stream = Member(*media, "stream")) {
        AddressList streams(state.video.streamAddresses);
        streams.AddStreams(ArrayMember(*stream, "h264"));
        streams.AddStreams(ArrayMember(*stream, "h265"));
      }
    }
    state.hasVideo = !state.video.originVideoKey.empty() || !state.video.streamAddresses.empty();
  }
}

NoteState ReadNoteStateOrThrow(std::string_view page, std::string_view addressNoteId) {
  NoteState state;
  const std::string_view script = FindStateScript(page);
  if (script.empty()) return state;
  const std::string text = RewriteUndefined(script);
  StateReader reader;
  if (!Json::sax_parse(text, &reader, nlohmann::detail::input_format_t::json, /*strict=*/true,
                       /*ignore_comments=*/false)) {
    return state;
  }
  state.outcome = StateOutcome::kNoteMissing;
  if (reader.requestState() == "fail") return state;  // the site's own word that it shows none
  std::string chosen;
  if (!reader.currentNoteId().empty()) {
    chosen = reader.currentNoteId();
  } else if (!addressNoteId.empty()) {
    chosen = addressNoteId;
  } else {
    std::vector<std::string>& keys = reader.mapKeys();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.size() != 1) return state;
    chosen = keys.front();
  }
  const Json* note = reader.NoteOf(chosen);
  if (note == nullptr || !note->is_object()) return state;
  state.outcome = StateOutcome::kNote;
  state.noteId = chosen;
  ReadNote(*note, state);
  return state;
}

}  // namespace

std::string_view FindStateScript(std::string_view page) {
  static constexpr std::string_view kStart = "window.__INITIAL_STATE__=";
  const size_t start = page.find(kStart);
  if (start == std::string_view::npos) return {};
  std::string_view text = page.substr(start + kStart.size());
  text = text.substr(0, FindScriptEnd(text));
  text = TrimAsciiSpace(text);
  if (text.ends_with(';')) text = TrimAsciiSpace(text.substr(0, text.size() - 1));
  return text;
}

std::string RewriteUndefined(std::string_view stateText) {
  static constexpr std::string_view kWord = "undefined";
  std::string out;
  out.reserve(stateText.size());
  const char* const data = stateText.data();
  const size_t size = stateText.size();
  size_t copied = 0;
  size_t at = 0;
  while (at < size) {
    const char c = data[at];
    if (c == '"') {
      // Skip the string: up to the next quote no backslash escapes.
      ++at;
      while (at < size) {
        const char s = data[at];
        if (s == '\\') {
          at += 2;
        } else if (s == '"') {
          break;
        } else {
          ++at;
        }
      }
      ++at;
    } else if (c == 'u' && stateText.substr(at, kWord.size()) == kWord &&
               (at == 0 || !IsWordByte(data[at - 1])) &&
               (at + kWord.size() == size || !IsWordByte(data[at + kWord.size()]))) {
      out.append(data + copied, at - copied);
      out += "null";
      at += kWord.size();
      copied = at;
    } else {
      ++at;
    }
  }
  out.append(data + copied, size - copied);
  return out;
}

NoteState ReadNoteState(std::string_view page, std::string_view addressNoteId) {
  try {
    return ReadNoteStateOrThrow(page, addressNoteId);
  } catch (...) {
    // Only running out of memory can throw here; the page then counts as unreadable.
    return NoteState{};
  }
}

}  // namespace quorvane
