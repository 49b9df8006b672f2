// Judging operators by the protocol's tables.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "protocol.h"

namespace pxl {

namespace {

// Whole numbers print without a decimal point, so 3 reads "3" and 0.5 reads "0.5". From 1e15 on,
// and for infinities, the short %.9g form is used.
std::string Number(double d) {
  char b[32];
  if (d == std::floor(d) && std::fabs(d) < 1e15)
    std::snprintf(b, sizeof b, "%.0f", d);
  else
    std::snprintf(b, sizeof b, "%.9g", d);
  return b;
}

std::string NameOf(uint16_t id) {
  const AttributeRule* a = FindAttributeRule(id);
  return a ? a->name : "attribute " + std::to_string(id);
}

// "0 to 3" or "1, 2 or 6".
std::string ValuesText(uint64_t values) {
  // Bit i of the mask stands for the value i. Mask 0x0F gives "0 to 3", while 0x46 has a gap and
  // gives "1, 2 or 6". A range needs at least three values, so 0x03 reads "0 or 1".
  std::vector<int> v;
  for (int i = 0; i < 64; ++i)
    if (values >> i & 1) v.push_back(i);
  if (v.size() > 2 && v.back() - v.front() + 1 == static_cast<int>(v.size()))
    return std::to_string(v.front()) + " to " + std::to_string(v.back());
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i == 0 ? "" : i + 1 == v.size() ? " or " : ", ") + std::to_string(v[i]);
  return s;
}

std::string LimitsText(double lo, double hi) {
  if (lo == hi) return Number(lo);
  if (std::isinf(hi)) return "from " + Number(lo);
  if (std::isinf(lo)) return "up to " + Number(hi);
  return Number(lo) + " to " + Number(hi);
}

// The first operator of a data block, and the last.
const OperatorRule* BlockOperator(Block b, BlockRole role) {
  // Returns the first rule in table order that fits, or null when the block has none; callers then
  // fall back to a general wording.
  for (const OperatorRule* r = OperatorRulesBegin(); r != OperatorRulesEnd(); ++r)
    if (r->block == b && r->role == role) return r;
  return nullptr;
}

const char* BlockText(Block b) {
  switch (b) {
    case Block::Image: return "an image";
    case Block::Pattern: return "a raster pattern";
    case Block::FontHeader: return "a font header";
    case Block::Char: return "a character block";
    case Block::Stream: return "a stream definition";
    case Block::Scan: return "a scan block";
    case Block::None: break;
  }
  return "a block";
}

// "NumberOfPoints or EndPoint": the first attribute of each choice of a group.
std::string ChoicesText(const OperatorRule& r, int group) {
  std::vector<std::string> names;
  // The tens digit of form is the group and the units digit the choice within it. Only neighbours
  // of the same choice are merged, so the attributes of one choice must stand together in the
  // table: forms 11, 12, 12 give two names, not three.
  int last = -1;
  for (const Use& u : r.uses) {
    if (!u.attr) break;
    if (u.form / 10 != group || u.form % 10 == last) continue;
    last = u.form % 10;
    names.push_back(NameOf(u.attr));
  }
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) s += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return s;
}

// The characters of a name attribute (FontName), as bytes.
std::string NameBytes(const Operator& o, uint16_t id) {
  // A missing attribute gives the same empty string as an empty name.
  std::string s;
  if (const Value* v = o.Get(id))
    for (double d : v->v) s += static_cast<char>(static_cast<uint8_t>(d));
  return s;
}

// A name as it reads in an error: quoted, bytes beyond plain text as \xNN.
std::string Quoted(const std::string& name) {
  std::string s = "\"";
  // At most 64 bytes are shown, and the closing "..." tells that the name went on. Quotes and
  // backslashes are escaped too, so the quoted text stays unambiguous.
  for (size_t i = 0; i < name.size() && i < 64; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      s += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      s += b;
    }
  }
  return s + (name.size() > 64 ? "...\"" : "\"");
}

}  // namespace

// Reads class and revision from the stream header as one number: ") HP-PCL XL;2;1;" gives 21. This
// is the scale on which Check compares the classes of operators and values. Anything that does not
// parse gives nullopt.
std::optional<int> DeclaredClass(std::string_view header) {
  constexpr std::string_view kStart = ") HP-PCL XL;";
  if (header.substr(0, kStart.size()) != kStart) return std::nullopt;
  header.remove_prefix(kStart.size());
  int cls = 0, rev = 0;
  size_t i = 0;
  // Takes up to three digits and fails on none. A fourth digit is left unread, and the test for
  // the separator that follows then rejects the header.
  auto digits = [&](int& out) {
    size_t from = i;
    while (i < header.size() && header[i] >= '0' && header[i] <= '9' && i - from < 3) out = out * 10 + (header[i++] - '0');
    return i > from;
  };
  if (!digits(cls) || i >= header.size() || header[i] != ';') return std::nullopt;
  ++i;
  if (!digits(rev) || (i < header.size() && header[i] != ';' && header[i] != ' ' && header[i] != '\r'))
    return std::nullopt;
  // The revision has one decimal place to itself, so a larger one is capped: 3;12 gives 39 and
  // cannot spill over into class 4.
  return cls * 10 + std::min(rev, 9);
}

// Returns why the operator may not stand here, or an empty string when it may. An open data block
// is judged first, because inside it only the operators that read or end that same block are
// allowed, whatever the places of the rule say.
std::string Checker::Order(const OperatorRule& r) const {
  const std::string n = r.name;
  if (block_ != Block::None) {
    if (r.block == block_ && (r.role == BlockRole::Reads || r.role == BlockRole::Ends)) return {};
    const OperatorRule* end = BlockOperator(block_, BlockRole::Ends);
    return n + " inside " + BlockText(block_) + " (" + (end ? end->name : "its end") + " missing)";
  }
  // No block is open at this point, so an operator that reads or ends one has lost its beginning.
  if (r.role == BlockRole::Reads || r.role == BlockRole::Ends) {
    const OperatorRule* begin = BlockOperator(r.block, BlockRole::Opens);
    return n + " without " + (begin ? begin->name : "its block");
  }
  // The flags are tested from the innermost state outwards, which yields exactly one place: a page
  // counts as kInPage even though the data source is open too.
  const uint8_t place = !session_ ? kOutsideSession : page_ ? kInPage : source_ ? kDataSource : kSessionOnly;
  if (!(r.places & place)) {
    switch (place) {
      case kOutsideSession: return n + " outside a session";
      case kInPage: return n + " inside a page";
      case kSessionOnly:
        return n + (r.places & kOutsideSession ? " inside a session" : " while no data source is open (OpenDataSource missing)");
      default:
        if (r.places & kInPage) return n + " outside a page";
        if (r.places & kOutsideSession) return n + " inside a session";
        return n + " while the data source is open (CloseDataSource missing)";
    }
  }
  // The depth restarts at each BeginPage, so a PopGS cannot reach a PushGS of an earlier page.
  if (r.code == op::PopGS && gsDepth_ == 0) return "PopGS without PushGS";
  return {};
}

// A colour given as primaries has one element for each component of the
// colour space (one, the index, with a palette), each within the bits
// PrimaryDepth gives them.
std::string Checker::PrimariesFault(const Operator& o) const {
  const Attribute* a = o.Find(attr::PrimaryArray);
  if (!a) return {};
  // With a palette the element is an index, so even an RGB space takes one. Without a palette,
  // space 1 takes one and the others take three.
  const size_t want = colors_.palette || colors_.space == 1 ? 1 : 3;
  const std::string n = OperatorName(o.code);
  if (a->value.size() != want)
    return n + " PrimaryArray of " + std::to_string(a->value.size()) + " elements (the colour space " +
           (colors_.palette ? "with a palette" : colors_.space == 1 ? "eGray" : colors_.space == 2 ? "eRGB" : "eSRGB") +
           " takes " + std::to_string(want) + ")";
  if (const Value* depth = o.Get(attr::PrimaryDepth); depth && a->value.type == Type::UByte) {
    // Depth 0 means 1 bit, 1 means 4 bits and anything else 8, so the largest element is 1, 15 or
    // 255. Only ubyte elements are held to this.
    const int bits = (*depth)[0] == 0 ? 1 : (*depth)[0] == 1 ? 4 : 8;
    for (double d : a->value.v)
      if (d > (1 << bits) - 1)
        return n + " PrimaryArray element " + Number(d) + " (PrimaryDepth of " + std::to_string(bits) + " bit" +
               (bits == 1 ? "" : "s") + " allows 0 to " + std::to_string((1 << bits) - 1) + ")";
  }
  return {};
}

// What an operator refers to must be there and fit: a character goes into
// a font the session downloaded, a font name is downloaded once, the rows
// read lie within the image's or pattern's SourceHeight, and a paper size
// given by number is one the protocol names, or one the job's header gives
// as a custom size.
bool Checker::ResourcesHold(const Operator& o, Error& err) const {
  const std::string n = OperatorName(o.code);
  // The offset decides where the error points: at the attribute when its value is at fault, at the
  // operator when the operator itself is out of place.
  auto fail = [&](size_t at, const char* error, const std::string& what) {
    err = {at, std::string(error) + ": " + n + " " + what};
    return false;
  };
  switch (o.code) {
    case op::BeginFontHeader:
      if (const std::string font = NameBytes(o, attr::FontName); fonts_.count(font))
        return fail(o.offset, "FontNameAlreadyExists", "of font " + Quoted(font) + ", which is already downloaded");
      return true;
    case op::BeginChar:
      if (const std::string font = NameBytes(o, attr::FontName); !fonts_.count(font))
        return fail(o.offset, "IllegalOperatorSequence",
                    "for font " + Quoted(font) + ", which is not downloaded (BeginFontHeader missing)");
      return true;
    case op::ReadImage:
    case op::ReadRastPattern: {
      const Attribute* height = o.Find(attr::BlockHeight);
      const Value* start = o.Get(attr::StartLine);
      // StartLine counts from 0, so the sum is the row after the last one read. With a
      // SourceHeight of 64, rows from 56 with a height of 8 just fit (64), and from 60 they do not
      // (68). The height is the one remembered from the BeginImage or BeginRastPattern that opened
      // the block.
      if (height && start && (*start)[0] + height->value[0] > sourceHeight_)
        return fail(height->offset, "IllegalAttributeValue",
                    "BlockHeight " + Number(height->value[0]) + " from StartLine " + Number((*start)[0]) + " past the " +
                        (o.code == op::ReadImage ? "image's" : "pattern's") + " SourceHeight " + Number(sourceHeight_));
      return true;
    }
    case op::BeginPage:
      // Only a size given as a single number is looked up; other shapes pass here.
      if (const Attribute* size = o.Find(attr::MediaSize);
          size && size->value.shape == Shape::Scalar && !NamedMediaSize(size->value[0]) && !customPaper_)
        return fail(size->offset, "IllegalAttributeValue",
                    "MediaSize " + Number(size->value[0]) +
                        " (no paper size the protocol names, and the job's header gives no custom size)");
      return true;
    default: return true;
  }
}

// Judges one operator against the rule table and the state left by those before it. The tests run
// from the operator itself through its attributes to its data, and the first fault is reported in
// err. The state changes only after all tests have passed, so a refused operator leaves it as it
// was. Operators must therefore be handed over in stream order, each once.
bool Checker::Check(const Operator& o, Error& err) {
  const OperatorRule* r = FindOperatorRule(o.code);
  auto fail = [&](size_t at, const char* error, const std::string& what) {
    err = {at, std::string(error) + ": " + what};
    return false;
  };
  if (!r) return fail(o.offset, "IllegalTag", "byte " + std::to_string(o.code) + " is no operator");
  const std::string n = r->name;
  if (r->protocolClass > class_)
    return fail(o.offset, "IllegalTag",
                n + " comes with protocol class " + ClassText(r->protocolClass) + "; the stream declares " +
                    ClassText(class_));
  if (std::string why = Order(*r); !why.empty()) return fail(o.offset, "IllegalOperatorSequence", why);
  if ((r->flags & kUsesCursor) && !cursor_)
    return fail(o.offset, "CurrentCursorUndefined", n + " without a current point (SetCursor missing)");

  if (!(r->flags & kAnyAttributes)) {
    // Zero means no choice has been made yet, so the choices in the table have to count from 1,
    // and groups run from 1 to 9.
    int chosen[10] = {};  // per group of choices: the choice given
    for (const Attribute& a : o.attrs) {
      const AttributeRule* ar = FindAttributeRule(a.id);
      const Use* use = nullptr;
      for (const Use& u : r->uses) {
        // An entry without an attribute id ends the list of uses.
        if (!u.attr) break;
        if (u.attr == a.id) use = &u;
      }
      const std::string an = NameOf(a.id);
      if (!ar || !use) return fail(a.offset, "IllegalAttribute", n + " does not take " + an);
      const Value& v = a.value;
      // Type is settled before count and values, since the limits below only make sense for a type
      // the attribute allows.
      if (!(ar->types & TypeBit(v.shape, v.type)))
        return fail(a.offset, "IllegalAttributeDataType",
                    n + " " + an + " of type " + TypeName(v.type, v.shape) + " (the protocol allows " +
                        TypeSetText(ar->types) + ")");
      if (v.shape == Shape::Array && (v.size() < ar->minCount || v.size() > ar->maxCount))
        return fail(a.offset, "IllegalArraySize",
                    n + " " + an + " of " + std::to_string(v.size()) + " elements (the protocol allows " +
                        LimitsText(ar->minCount, ar->maxCount == UINT32_MAX ? kNoLimit : ar->maxCount) + ")");
      for (double d : v.v) {
        if (ar->values) {
          // The bounds come before the shift, because the mask has 64 bits and shifting by more,
          // or by a negative number, is undefined. A fraction such as 1.5 is refused rather than
          // rounded down to 1.
          const bool known = d >= 0 && d < 64 && d == std::floor(d) && (ar->values >> static_cast<int>(d) & 1);
          if (!known)
            return fail(a.offset, "IllegalAttributeValue",
                        n + " " + an + " " + Number(d) + " (the protocol allows " + ValuesText(ar->values) + ")");
          const char* valueName = nullptr;
          // A value may be newer than its attribute, so it is compared with the declared class on
          // its own.
          if (const int cls = ClassOfValue(a.id, static_cast<int>(d), &valueName); cls > class_)
            return fail(a.offset, "IllegalAttributeValue",
                        n + " " + an + " " + valueName + " comes with protocol class " + ClassText(cls) +
                            "; the stream declares " + ClassText(class_));
          continue;
        }
        double lo = ar->min, hi = ar->max;
        // Some attributes take either integers or a real fraction. With table limits of 0 to 255,
        // a ubyte 200 passes but a real32 1.5 does not, as the real range shrinks to 0 to 1.
        if (ar->unitReal && v.type == Type::Real32) lo = std::max(lo, 0.0), hi = std::min(hi, 1.0);
        // Written as a negated "inside" test so that NaN, for which each comparison is false, is
        // refused as well.
        if (!(d >= lo && d <= hi))
          return fail(a.offset, "IllegalAttributeValue",
                      n + " " + an + " " + Number(d) + " (the protocol allows " + LimitsText(lo, hi) + ")");
      }
      // A form of 12 means group 1, choice 2. If an attribute of form 11 came earlier, chosen[1]
      // is already 1 and the two exclude each other. Attributes of the same choice may stand
      // together.
      if (use->form) {
        int& c = chosen[use->form / 10];
        if (c && c != use->form % 10) {
          const int group = use->form / 10, other = c;
          std::string first;
          // Finds an attribute of the earlier choice that the operator really carries, so that the
          // message can name both sides.
          for (const Use& u : r->uses)
            if (u.attr && u.form == group * 10 + other && o.Find(u.attr)) {
              first = NameOf(u.attr);
              break;
            }
          return fail(a.offset, "IllegalAttributeCombination", n + " with both " + first + " and " + an);
        }
        c = use->form % 10;
      }
    }
    for (int g = 1; g < 10; ++g)
      if ((r->requiredGroups >> g & 1) && !chosen[g])
        return fail(o.offset, "MissingAttribute", n + " without " + ChoicesText(*r, g));
    for (const Use& u : r->uses) {
      if (!u.attr) break;
      // An attribute required within a choice is only missed when that choice was taken.
      if (!u.required || (u.form && chosen[u.form / 10] != u.form % 10)) continue;
      if (!o.Find(u.attr)) return fail(o.offset, "MissingAttribute", n + " without " + NameOf(u.attr));
    }
    // Spacing goes with the characters one to one.
    if (const Value* text = o.Get(attr::TextData))
      for (uint16_t id : {attr::XSpacingData, attr::YSpacingData})
        if (const Attribute* s = o.Find(id); s && s->value.size() != text->size())
          return fail(s->offset, "IllegalArraySize",
                      n + " " + NameOf(id) + " of " + std::to_string(s->value.size()) + " elements for " +
                          std::to_string(text->size()) + " characters of TextData");
  }

  // Runs after the attribute checks, and the colour space it uses is the one set by earlier
  // operators.
  if (const std::string why = PrimariesFault(o); !why.empty())
    return fail(o.Find(attr::PrimaryArray)->offset, "IllegalArraySize", why);
  if (!ResourcesHold(o, err)) return false;

  // Embedded data.
  bool wantsData = r->data == Data::Required;
  // SIZE_MAX means that no exact length is known and the comparison below is skipped.
  size_t exactLength = SIZE_MAX;
  if (r->data == Data::Points) {
    if (const Value* count = o.Get(attr::NumberOfPoints)) {
      wantsData = true;
      const Value* type = o.Get(attr::PointType);
      // Each point has two coordinates, of one byte for point types 0 and 1 and of two bytes from
      // type 2 on. Three points take 6 bytes with type 0 and 12 with type 2; a missing PointType
      // counts as one byte.
      exactLength = static_cast<size_t>((*count)[0]) * 2 * (type && (*type)[0] >= 2 ? 2 : 1);
    }
  }
  if (wantsData && !o.hasData) return fail(o.offset, "MissingData", n + " without its embedded data");
  if (!wantsData && r->data != Data::Optional && o.hasData)
    return fail(o.offset, "IllegalTag", n + " with embedded data it does not take");
  if (exactLength != SIZE_MAX && o.dataLength != exactLength)
    return fail(o.offset, "IllegalDataLength",
                n + " with " + std::to_string(o.dataLength) + " bytes of points where NumberOfPoints and PointType say " +
                    std::to_string(exactLength));
  // The length attribute is compared only when both it and the data are there; their absence is a
  // matter for the tests above.
  if (r->lengthAttr && o.hasData)
    if (const Value* len = o.Get(r->lengthAttr); len && (*len)[0] != o.dataLength)
      return fail(o.offset, "IllegalDataLength",
                  n + " with " + std::to_string(o.dataLength) + " bytes of embedded data where " + NameOf(r->lengthAttr) +
                      " says " + Number((*len)[0]));

  // The state moves past the operator.
  switch (o.code) {
    case op::BeginSession:
      // Downloaded fonts belong to the session, so a new one starts with no names and may download
      // the same ones again.
      session_ = true, source_ = false, page_ = false;
      fonts_.clear();
      break;
    case op::EndSession: session_ = false; break;
    case op::OpenDataSource: source_ = true; break;
    case op::CloseDataSource: source_ = false; break;
    case op::BeginPage:
      // Each page starts with default colours, no saved states and no current point. Depth and
      // saved colours must be reset together, because the counts in savedColors_ add up to
      // gsDepth_.
      page_ = true, gsDepth_ = 0, cursor_ = false;
      colors_ = {};
      savedColors_.clear();
      break;
    case op::EndPage: page_ = false; break;
    case op::PushGS:
      ++gsDepth_;
      // Equal colours pushed in a row share one entry with a count, so deep nesting without colour
      // changes takes little memory. Three pushes in one colour space make a single entry of count
      // 3. At 65535 the count is full and a new entry starts.
      if (!savedColors_.empty() && savedColors_.back().colors == colors_ &&
          savedColors_.back().count < std::numeric_limits<uint16_t>::max())
        ++savedColors_.back().count;
      else
        savedColors_.push_back({colors_, 1});
      break;
    case op::PopGS:
      --gsDepth_;
      if (!savedColors_.empty()) {
        // The colours come back on every pop, but the entry goes only when the last push it stands
        // for has been undone.
        colors_ = savedColors_.back().colors;
        if (--savedColors_.back().count == 0) savedColors_.pop_back();
      }
      break;
    case op::SetDefaultGS: colors_ = {}; break;
    // The name is kept until the header ends, and only then does the font count as downloaded.
    case op::BeginFontHeader: fontHeader_ = NameBytes(o, attr::FontName); break;
    case op::EndFontHeader: fonts_.insert(fontHeader_); break;
    case op::RemoveFont: fonts_.erase(NameBytes(o, attr::FontName)); break;
    case op::BeginImage:
    case op::BeginRastPattern:
      if (const Value* height = o.Get(attr::SourceHeight)) sourceHeight_ = (*height)[0];
      break;
    case op::SetColorSpace:
      if (const Value* space = o.Get(attr::ColorSpace)) colors_.space = static_cast<uint8_t>((*space)[0]);
      // A palette lasts only as long as its SetColorSpace: the next one without PaletteData drops
      // it.
      colors_.palette = o.Find(attr::PaletteData) != nullptr;
      break;
    default: break;
  }
  // One variable is enough because blocks cannot nest: Order refuses an opening operator while
  // another block is open.
  if (r->role == BlockRole::Opens) block_ = r->block;
  if (r->role == BlockRole::Ends) block_ = Block::None;
  if (r->flags & kSetsCursor) cursor_ = true;
  return true;
}

}  // namespace pxl
