#include "quorvane/site/note_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_set>
#include <utility>

#include "quorvane/site/site_signal.h"
#include "quorvane/site/video_choice.h"
#include "quorvane/text/ascii.h"

namespace quorvane {
namespace {

using Json = nlohmann::json;

// Real pages nest about 15 levels; anything far deeper is hostile and ends the read. The parser
// keeps its own nesting on the heap (and the library frees trees without recursion), so the cap
// is no stack guard but keeps a hostile note's tree and the role stack small.
constexpr int kMaxDepth = 512;

// Part of a script word: `undefinedValue` or `$undefined` are other names, not the value.
bool IsWordByte(char c) {
  return IsAsciiAlnum(c) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

size_t FindScriptEnd(std::string_view text) {
  for (size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 1)) {
    if (StartsWithIgnoringAsciiCase(text.substr(at + 2), "script>")) return at;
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

// A JSON number as a whole number: an integer in range, or a finite fraction cut toward zero.
std::optional<std::int64_t> WholeNumber(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // -2^63 <= number < 2^63: the range an int64 holds (NaN fails both tests).
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

// What one store of the state says about its request: serverRequestInfo.state and .errorCode.
struct ServerInfo {
  std::string state;
  std::optional<std::int64_t> errorCode;
};

// Reads the parser's events and keeps only what says which note the page is and that note.
// Desktop: note.currentNoteId, note.serverRequestInfo, the keys of note.noteDetailMap (an object,
// or an array of [key, value] pairs) and each entry's "note" as a tree. Mobile:
// noteData.serverRequestInfo, noteData.routeQuery.xsec_token and noteData.data.noteData as a
// tree. The feed and everything else pass by without being stored.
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
    const size_t element = NextElement();
    if (CapturesNext()) {
      StoreCapture(Json(std::move(value)));
    } else if (parent == Role::kNote && KeyOf(Role::kNote) == "currentNoteId") {
      desktop_.currentNoteId = std::move(value);
    } else if (parent == Role::kServerInfo && KeyOf(Role::kServerInfo) == "state") {
      server_->state = std::move(value);
    } else if (parent == Role::kRouteQuery && KeyOf(Role::kRouteQuery) == "xsec_token") {
      mobile_.routeToken = std::move(value);
    } else if (parent == Role::kPair && element == 0) {
      desktop_.mapKeys.push_back(value);
      pairKey_ = std::move(value);
      hasPairKey_ = true;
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
    if (!IsObjectRole(parent) || parent == Role::kOther) return true;
    if (parent == Role::kMap) desktop_.mapKeys.push_back(key);
    keys_[Index(parent)] = std::move(key);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  // The desktop store: the note named, the map's keys in order, each entry's note.
  struct Desktop {
    std::string currentNoteId;
    ServerInfo server;
    std::vector<std::string> mapKeys;
    std::vector<std::pair<std::string, Json>> notes;

    const Json* NoteOf(std::string_view id) const {
      for (const auto& [key, note] : notes) {
        if (key == id) return &note;
      }
      return nullptr;
    }
  };
  // The mobile store.
  struct Mobile {
    bool seen = false;
    ServerInfo server;
    std::string routeToken;
    std::optional<Json> note;
  };

  Desktop& desktop() { return desktop_; }
  const Mobile& mobile() const { return mobile_; }

 private:
  enum class Role : std::uint8_t {
    kTop,         // outside any container
    kRoot,        // the state object
    kNote,        // state.note
    kMap,         // state.note.noteDetailMap as an object
    kPairs,       // state.note.noteDetailMap as an array of pairs (a Map)
    kPair,        // one [key, value] pair of it
    kEntry,       // one entry of the map
    kServerInfo,  // state.note.serverRequestInfo or state.noteData.serverRequestInfo
    kMobile,      // state.noteData
    kMobileData,  // state.noteData.data
    kRouteQuery,  // state.noteData.routeQuery
    kArray,       // an array nothing is read from
    kOther,       // an object nothing is read from
    kCount,
  };
  static constexpr size_t Index(Role role) { return static_cast<size_t>(role); }
  static bool IsObjectRole(Role role) {
    return role != Role::kTop && role != Role::kPairs && role != Role::kPair &&
           role != Role::kArray;
  }
  const std::string& KeyOf(Role role) const { return keys_[Index(role)]; }

  // The index of the value that comes next in the open pair, counted; 0 elsewhere.
  size_t NextElement() {
    if (roles_.back() != Role::kPair) return 0;
    return pairElement_++;
  }

  // Whether the value that comes next is a note to keep as a tree.
  bool CapturesNext() const {
    const Role parent = roles_.back();
    return (parent == Role::kEntry && KeyOf(Role::kEntry) == "note") ||
           (parent == Role::kMobileData && KeyOf(Role::kMobileData) == "noteData");
  }

  // The role of a container that opens as the current member (or element) of parent.
  Role ChildRole(bool isObject, size_t element) const {
    const Role parent = roles_.back();
    const std::string& key = keys_[Index(parent)];  // empty for the roles of arrays
    switch (parent) {
      case Role::kTop:
        return isObject ? Role::kRoot : Role::kArray;
      case Role::kRoot:
        if (key == "note" && isObject) return Role::kNote;
        if (key == "noteData" && isObject) return Role::kMobile;
        break;
      case Role::kNote:
        if (key == "noteDetailMap") return isObject ? Role::kMap : Role::kPairs;
        if (key == "serverRequestInfo" && isObject) return Role::kServerInfo;
        break;
      case Role::kMap:
        if (isObject) return Role::kEntry;
        break;
      case Role::kPairs:
        if (!isObject) return Role::kPair;
        break;
      case Role::kPair:
        if (isObject && element == 1 && hasPairKey_) return Role::kEntry;
        break;
      case Role::kMobile:
        if (key == "data" && isObject) return Role::kMobileData;
        if (key == "routeQuery" && isObject) return Role::kRouteQuery;
        if (key == "serverRequestInfo" && isObject) return Role::kServerInfo;
        break;
      default:
        break;
    }
    return isObject ? Role::kOther : Role::kArray;
  }

  bool Start(bool isObject) {
    if (++depth_ > kMaxDepth) return false;
    if (capturing_) {
      builder_.StartContainer(isObject ? Json::object() : Json::array());
      return true;
    }
    const Role parent = roles_.back();
    const size_t element = NextElement();
    if (CapturesNext()) {
      capturing_ = true;
      builder_.Reset();
      builder_.StartContainer(isObject ? Json::object() : Json::array());
      return true;
    }
    const Role role = ChildRole(isObject, element);
    switch (role) {
      case Role::kNote:  // a repeated member replaces the first, as in a tree
        desktop_ = Desktop();
        break;
      case Role::kMobile:
        mobile_ = Mobile();
        mobile_.seen = true;
        break;
      case Role::kServerInfo:
        server_ = parent == Role::kNote ? &desktop_.server : &mobile_.server;
        *server_ = ServerInfo();
        break;
      case Role::kEntry:
        entryKey_ = parent == Role::kMap ? KeyOf(Role::kMap) : pairKey_;
        break;
      case Role::kPair:
        pairElement_ = 0;
        hasPairKey_ = false;
        break;
      default:
        break;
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
      return true;
    }
    NextElement();
    if (CapturesNext()) {
      StoreCapture(std::move(value));
    } else if (roles_.back() == Role::kServerInfo && KeyOf(Role::kServerInfo) == "errorCode") {
      if (const auto code = WholeNumber(value)) server_->errorCode = *code;
    }
    return true;
  }

  void FinishCaptureIfDone() {
    if (!builder_.Done()) return;
    capturing_ = false;
    StoreCapture(builder_.Take());
  }

  // A desktop entry's note under the entry's key (a repeated key replaces the earlier note), or
  // the mobile note.
  void StoreCapture(Json&& note) {
    if (roles_.back() == Role::kMobileData) {
      mobile_.note = std::move(note);
      return;
    }
    for (auto& [key, stored] : desktop_.notes) {
      if (key == entryKey_) {
        stored = std::move(note);
        return;
      }
    }
    desktop_.notes.emplace_back(entryKey_, std::move(note));
  }

  int depth_ = 0;
  bool capturing_ = false;
  TreeBuilder builder_;
  std::vector<Role> roles_{Role::kTop};
  std::array<std::string, static_cast<size_t>(Role::kCount)> keys_;  // each role's current member
  std::string entryKey_;  // the key of the open map entry
  std::string pairKey_;   // the first element of the open pair, when a string
  bool hasPairKey_ = false;
  size_t pairElement_ = 0;        // elements of the open pair seen so far
  ServerInfo* server_ = nullptr;  // the open serverRequestInfo's store
  Desktop desktop_;
  Mobile mobile_;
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

// A member that is a non-empty string; absent otherwise.
std::optional<std::string> TextMember(const Json& object, const char* name) {
  const std::string* text = StringMember(object, name);
  if (text == nullptr || text->empty()) return std::nullopt;
  return *text;
}

// A number that is exactly a whole number (an integer, or a fraction-free float in range).
std::optional<std::int64_t> ExactInteger(const Json& value) {
  if (value.is_number_float() && value.get<double>() != std::trunc(value.get<double>())) {
    return std::nullopt;
  }
  return WholeNumber(value);
}

std::optional<std::int64_t> ExactIntegerMember(const Json& object, const char* name) {
  const Json* member = Member(object, name);
  return member ? ExactInteger(*member) : std::nullopt;
}

std::int64_t NumberMemberOrZero(const Json& object, const char* name) {
  const Json* member = Member(object, name);
  return member ? WholeNumber(*member).value_or(0) : 0;
}

// A count the site writes as a string ("1.2万", "3456") or as a number.
std::optional<NoteCount> CountMember(const Json& object, const char* name) {
  const Json* member = Member(object, name);
  if (member == nullptr) return std::nullopt;
  NoteCount count;
  if (const std::string* text = member->get_ptr<const std::string*>()) {
    if (text->empty()) return std::nullopt;
    count.shown = *text;
    // Only digits, and few enough of them to fit: the count is exact.
    if (text->size() <= 18 &&
        std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
      count.exact = std::stoll(*text);
    }
    return count;
  }
  count.exact = ExactInteger(*member);
  if (!count.exact) return std::nullopt;
  count.shown = std::to_string(*count.exact);
  return count;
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
      AddStrings(ArrayMember(stream, "backupUrls"));
    }
  }
  void AddStrings(const Json::array_t* strings) {
    if (strings == nullptr) return;
    for (const Json& text : *strings) Add(text.get_ptr<const std::string*>());
  }

 private:
  std::vector<std::string>& list_;
  std::unordered_set<std::string> seen_;
};

// The url of the first infoList entry of the scene whose url is a non-empty string.
const std::string* SceneAddress(const Json::array_t* infoList, std::string_view scene) {
  if (infoList == nullptr) return nullptr;
  for (const Json& info : *infoList) {
    const std::string* name = StringMember(info, "imageScene");
    const std::string* url = StringMember(info, "url");
    if (name != nullptr && *name == scene && url != nullptr && !url->empty()) return url;
  }
  return nullptr;
}

NotePicture ReadPicture(const Json& image) {
  NotePicture picture;
  AddressList addresses(picture.displayAddresses);
  const Json::array_t* infoList = ArrayMember(image, "infoList");
  addresses.Add(StringMember(image, "urlDefault"));
  addresses.Add(SceneAddress(infoList, "WB_DFT"));
  addresses.Add(SceneAddress(infoList, "H5_DTL"));
  addresses.Add(StringMember(image, "urlPre"));
  addresses.Add(StringMember(image, "url"));
  addresses.Add(SceneAddress(infoList, "H5_PRV"));
  const Json* livePhoto = Member(image, "livePhoto");
  // The mobile page says nothing of live photos: a picture with a motion is one there.
  const bool mayBeLive =
      livePhoto == nullptr || (livePhoto->is_boolean() && livePhoto->get<bool>());
  if (mayBeLive) {
    if (const Json* stream = Member(image, "stream")) {
      AddressList(picture.motionAddresses).AddStreams(ArrayMember(*stream, "h264"));
    }
  }
  picture.livePhoto = livePhoto != nullptr ? mayBeLive : !picture.motionAddresses.empty();
  return picture;
}

// video.media.stream: every entry of each codec's list that names an address.
void ReadStreams(const Json& streamLists, std::vector<VideoStream>& streams) {
  static constexpr std::pair<const char*, VideoCodec> kLists[] = {
      {"h264", VideoCodec::kH264},
      {"h265", VideoCodec::kH265},
      {"av1", VideoCodec::kAv1},
      {"h266", VideoCodec::kH266},
  };
  for (const auto& [name, codec] : kLists) {
    const Json::array_t* list = ArrayMember(streamLists, name);
    if (list == nullptr) continue;
    for (const Json& entry : *list) {
      if (!entry.is_object()) continue;
      VideoStream stream;
      stream.codec = codec;
      stream.width = NumberMemberOrZero(entry, "width");
      stream.height = NumberMemberOrZero(entry, "height");
      stream.videoBitrate = NumberMemberOrZero(entry, "videoBitrate");
      stream.size = NumberMemberOrZero(entry, "size");
      if (const std::string* master = StringMember(entry, "masterUrl")) stream.masterUrl = *master;
      std::vector<std::string> known;  // the master among them, so that it is no backup too
      AddressList addresses(known);
      addresses.Add(&stream.masterUrl);
      if (const Json::array_t* backups = ArrayMember(entry, "backupUrls")) {
        for (const Json& backup : *backups) {
          const std::string* address = backup.get_ptr<const std::string*>();
          const size_t before = known.size();
          addresses.Add(address);
          if (known.size() > before) stream.backupUrls.push_back(*address);
        }
      }
      if (!known.empty()) streams.push_back(std::move(stream));
    }
  }
}

NoteWords ReadWords(const Json& note) {
  NoteWords words;
  words.title = TextMember(note, "title");
  words.description = TextMember(note, "desc");
  if (const Json::array_t* tags = ArrayMember(note, "tagList")) {
    for (const Json& tag : *tags) {
      if (std::optional<std::string> name = TextMember(tag, "name")) {
        words.tags.push_back(std::move(*name));
      }
    }
  }
  if (const Json* user = Member(note, "user")) {
    words.authorNickname = TextMember(*user, "nickname");
    if (!words.authorNickname) words.authorNickname = TextMember(*user, "nickName");
    words.authorUserId = TextMember(*user, "userId");
  }
  words.publishTimeMs = ExactIntegerMember(note, "time");
  words.lastUpdateTimeMs = ExactIntegerMember(note, "lastUpdateTime");
  words.ipLocation = TextMember(note, "ipLocation");
  if (const Json* counts = Member(note, "interactInfo")) {
    words.likes = CountMember(*counts, "likedCount");
    words.collects = CountMember(*counts, "collectedCount");
    words.comments = CountMember(*counts, "commentCount");
    words.shares = CountMember(*counts, "shareCount");
  }
  return words;
}

void ReadNote(const Json& note, NoteState& state) {
  if (const std::string* type = StringMember(note, "type")) state.type = *type;
  state.words = ReadWords(note);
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
      if (const Json* stream = Member(*media, "stream")) ReadStreams(*stream, state.video.streams);
    }
    state.video.streamAddresses =
        StreamAddressesInOrder(state.video.streams, StreamPreference::kBestFirst);
    state.hasVideo = !state.video.originVideoKey.empty() || !state.video.streams.empty();
  }
}

// The id "undefined" stands for no id (a failure page's state).
bool IsNoteKey(std::string_view id) { return !id.empty() && id != "undefined"; }

bool IsNoteObject(const Json& note) { return note.is_object() && !note.empty(); }

// Whether the site's request info says there is no note: "fail", or a code it names.
bool SaysFailure(const ServerInfo& server) {
  return server.state == "fail" ||
         (server.errorCode && SiteSignalOfErrorCode(*server.errorCode) != SiteSignal::kNone);
}

// The id of the desktop note: currentNoteId, else the address's, else the map's only key.
std::string DesktopNoteId(StateReader::Desktop& desktop, std::string_view addressNoteId) {
  if (IsNoteKey(desktop.currentNoteId)) return desktop.currentNoteId;
  if (!addressNoteId.empty()) return std::string(addressNoteId);
  std::vector<std::string>& keys = desktop.mapKeys;
  keys.erase(std::remove_if(keys.begin(), keys.end(), [](const auto& k) { return !IsNoteKey(k); }),
             keys.end());
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys.size() == 1 ? keys.front() : std::string();
}

NoteState ReadNoteStateOrThrow(std::string_view page, std::string_view addressNoteId) {
  NoteState state;
  const std::string_view script = FindStateScript(page);
  if (script.empty()) return state;
  const std::string text = StateTextAsJson(script);
  StateReader reader;
  if (!Json::sax_parse(text, &reader, nlohmann::detail::input_format_t::json, /*strict=*/true,
                       /*ignore_comments=*/false)) {
    return state;
  }
  StateReader::Desktop& desktop = reader.desktop();
  const StateReader::Mobile& mobile = reader.mobile();
  state.outcome = StateOutcome::kNoteMissing;
  state.missingReason = MissingReason::kNotInState;

  // The store that decides gives its request info and its shape.
  const auto decidedBy = [&state](const ServerInfo& server, StateShape shape) {
    state.requestState = server.state;
    state.siteErrorCode = server.errorCode;
    state.shape = shape;
  };
  const bool desktopSays = !desktop.server.state.empty() || desktop.server.errorCode.has_value();
  if (desktopSays || !mobile.seen) {
    decidedBy(desktop.server, StateShape::kDesktop);
  } else {
    decidedBy(mobile.server, StateShape::kMobile);
  }
  if (SaysFailure(desktop.server)) {
    state.missingReason = MissingReason::kSiteFailure;
    return state;
  }

  const std::string chosen = DesktopNoteId(desktop, addressNoteId);
  if (const Json* note = chosen.empty() ? nullptr : desktop.NoteOf(chosen)) {
    if (IsNoteObject(*note)) {
      decidedBy(desktop.server, StateShape::kDesktop);
      state.outcome = StateOutcome::kNote;
      state.missingReason = MissingReason::kNone;
      state.noteId = chosen;
      ReadNote(*note, state);
      if (const std::string* token = StringMember(*note, "xsecToken")) state.xsecToken = *token;
      return state;
    }
    state.missingReason = MissingReason::kEmptyNote;
  } else if (!desktop.notes.empty() &&
             std::all_of(desktop.notes.begin(), desktop.notes.end(),
                         [](const auto& entry) { return entry.first == "undefined"; })) {
    state.missingReason = MissingReason::kEmptyNote;  // the failure page's only entry
  }

  if (SaysFailure(mobile.server)) {
    decidedBy(mobile.server, StateShape::kMobile);
    state.missingReason = MissingReason::kSiteFailure;
    return state;
  }
  if (mobile.note) {
    const Json& note = *mobile.note;
    const std::string* ownId = StringMember(note, "noteId");
    const std::string id =
        ownId != nullptr && IsNoteKey(*ownId) ? *ownId : std::string(addressNoteId);
    if (IsNoteObject(note) && !id.empty()) {
      decidedBy(mobile.server, StateShape::kMobile);
      state.outcome = StateOutcome::kNote;
      state.missingReason = MissingReason::kNone;
      state.noteId = id;
      ReadNote(note, state);
      state.xsecToken = mobile.routeToken;
      return state;
    }
    if (!IsNoteObject(note) && state.missingReason == MissingReason::kNotInState) {
      state.missingReason = MissingReason::kEmptyNote;
      state.shape = StateShape::kMobile;
    }
  }
  return state;
}

// The scanner behind RewriteUndefined and StateTextAsJson: what it rewrites.
enum class Rewrites { kUndefinedOnly, kEveryScriptValue };

bool IsControlByte(char c) { return static_cast<unsigned char>(c) < 0x20; }

void AppendControlEscape(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  out += "\\u00";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// Whether text at `at` is `word` standing alone (no word byte on either side).
bool IsWordAt(std::string_view text, size_t at, std::string_view word) {
  return text.substr(at, word.size()) == word && (at == 0 || !IsWordByte(text[at - 1])) &&
         (at + word.size() == text.size() || !IsWordByte(text[at + word.size()]));
}

// The length of "new Map(" (with its white space) at `at`, or 0.
size_t NewMapLength(std::string_view text, size_t at) {
  if (!IsWordAt(text, at, "new")) return 0;
  size_t end = at + 3;
  if (end == text.size() || !IsAsciiSpace(text[end])) return 0;
  while (end < text.size() && IsAsciiSpace(text[end])) ++end;
  if (!IsWordAt(text, end, "Map")) return 0;
  end += 3;
  while (end < text.size() && IsAsciiSpace(text[end])) ++end;
  if (end == text.size() || text[end] != '(') return 0;
  return end + 1 - at;
}

std::string Rewrite(std::string_view text, Rewrites rewrites) {
  const bool everything = rewrites == Rewrites::kEveryScriptValue;
  std::string out;
  out.reserve(text.size());
  const char* const data = text.data();
  const size_t size = text.size();
  std::vector<size_t> openMaps;  // out's size where each open `new Map(` stood
  size_t copied = 0;
  size_t at = 0;
  const auto copyUpTo = [&](size_t end) {
    out.append(data + copied, end - copied);
    copied = end;
  };
  while (at < size) {
    const char c = data[at];
    if (c == '"') {
      // Skip the string: up to the next quote no backslash escapes.
      ++at;
      while (at < size) {
        const char s = data[at];
        if (s == '\\') {
          if (everything && at + 1 < size && IsControlByte(data[at + 1])) {
            copyUpTo(at);
            AppendControlEscape(out, data[at + 1]);
            at += 2;
            copied = at;
          } else {
            at += 2;
          }
        } else if (s == '"') {
          break;
        } else if (everything && IsControlByte(s)) {
          copyUpTo(at);
          AppendControlEscape(out, s);
          copied = ++at;
        } else {
          ++at;
        }
      }
      ++at;
    } else if (c == 'u' && IsWordAt(text, at, "undefined")) {
      copyUpTo(at);
      out += "null";
      at += 9;
      copied = at;
    } else if (everything && c == 'n' && NewMapLength(text, at) > 0) {
      copyUpTo(at);
      openMaps.push_back(out.size());
      at += NewMapLength(text, at);
      copied = at;
    } else if (everything && c == ')' && !openMaps.empty()) {
      copyUpTo(at);
      const std::string_view inside = std::string_view(out).substr(openMaps.back());
      openMaps.pop_back();
      if (std::all_of(inside.begin(), inside.end(), IsAsciiSpace)) out += "[]";
      copied = ++at;
    } else {
      ++at;
    }
  }
  if (copied < size) out.append(data + copied, size - copied);
  return out;
}

}  // namespace

std::string_view FindStateScript(std::string_view page) {
  static constexpr std::string_view kStart = "window.__INITIAL_STATE__=";
  const size_t start = page.find(kStart);
  if (start == std::string_view::npos) return {};
  std::string_view text = page.substr(start + kStart.size());
  text = text.substr(0, FindScriptEnd(text));
  text = TrimAsciiSpaces(text);
  if (text.ends_with(';')) text = TrimAsciiSpaces(text.substr(0, text.size() - 1));
  return text;
}

std::string RewriteUndefined(std::string_view stateText) {
  return Rewrite(stateText, Rewrites::kUndefinedOnly);
}

std::string StateTextAsJson(std::string_view stateText) {
  return Rewrite(stateText, Rewrites::kEveryScriptValue);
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
