/*
 * Builds a made-up catalogue of live channels, movies and series and writes it out as JSON lists.
 * The constructor turns the category tables into lists with draw weights. After that an item is
 * computed from the options, its kind and its index alone, so nothing is stored per item and an
 * index can be asked for in isolation or out of order. sectionJson picks categories or items for a
 * section, and appendItems renders a range of indexes through the small append helpers. Several
 * JSON forms of the same field are produced on purpose by weighted draws or by position.
 */
#include "DemoCatalog.h"

#include <array>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace DemoCatalog {

// Scrambles a 64-bit value into another with no state of its own, so equal inputs give equal
// outputs. Changing a constant or a shift changes the whole generated catalogue for a given seed.
quint64 mix(quint64 x)
{
    // The addition keeps zero from mapping to itself: the shifts, xors and multiplications below
    // would all leave 0 as 0. Unsigned arithmetic wraps on overflow, which the mixing relies on.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Different seeds start from a different state and so give unrelated hashes for the same text. The
// result depends on the order of the units, and empty text still yields a value derived from the
// seed.
quint64 stableHash(QStringView text, quint64 seed)
{
    quint64 h = 0xCBF29CE484222325ULL ^ seed; // FNV-1a over the UTF-16 units
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 0x100000001B3ULL;
    }
    // The last unit has gone through just one multiplication at this point, so a final scramble
    // spreads its effect over the high and low bits.
    return mix(h);
}

namespace {

// A small deterministic generator whose whole state is one number. Results depend on the number
// and order of draws, so adding, removing or moving a draw in a caller changes the values drawn
// after it.
struct Rng
{
    quint64 state;
    quint64 next()
    {
        state = mix(state);
        return state;
    }
    // Gives 0 to n - 1. For n of zero or less it returns 0 without advancing the state, so such a
    // call does not count as a draw.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    /// True with the given chance in percent.
    bool chance(int percent) { return below(100) < percent; }
};

// Gives each seed, kind, index and salt its own starting state, which is why item can compute one
// row without generating the rows before it.
Rng rngFor(quint64 seed, Kind kind, int index, int salt)
{
    // The salt takes the low 8 bits, the index the 32 bits from bit 8 and the kind the bits from
    // 40 up. A salt must therefore stay within 0 to 255, or it would overlap the index. The
    // quint32 cast stops a negative index from spreading its sign over the kind bits.
    return Rng{mix(seed ^ mix((quint64(int(kind)) << 40) ^ (quint64(quint32(index)) << 8) ^ quint64(salt)))};
}

// Reference time of the generated "added" values, so the lists never depend on the clock.
constexpr qint64 kAddedBase = 1735689600; // 2025-01-01 00:00:00 UTC

// The gender flag picks the article and the adjective form in makeTitle, so a wrong flag gives a
// title that does not agree.
struct Noun { const char16_t *pt; const char16_t *en; bool feminine; };
struct Adjective { const char16_t *m; const char16_t *f; const char16_t *en; };
struct Pair { const char16_t *pt; const char16_t *en; };

// Rows are picked with a draw below the table size. Adding, removing or reordering rows here or in
// the other word tables changes titles for the same seed, including those of existing ids.
constexpr Noun kNouns[] = {
    {u"Segredo", u"Secret", false},     {u"Noite", u"Night", true},         {u"Cidade", u"City", true},
    {u"Rio", u"River", false},          {u"Sombra", u"Shadow", true},       {u"Coração", u"Heart", false},
    {u"Estrada", u"Road", true},        {u"Guerreiro", u"Warrior", false},  {u"Ilha", u"Island", true},
    {u"Caminho", u"Path", false},       {u"Lua", u"Moon", true},            {u"Tempestade", u"Storm", true},
    {u"Lobo", u"Wolf", false},          {u"Jardim", u"Garden", false},      {u"Fronteira", u"Border", true},
    {u"Herança", u"Legacy", true},      {u"Promessa", u"Promise", true},    {u"Labirinto", u"Labyrinth", false},
    {u"Destino", u"Destiny", false},    {u"Memória", u"Memory", true},      {u"Espião", u"Spy", false},
    {u"Canção", u"Song", true},         {u"Fogo", u"Fire", false},          {u"Viagem", u"Journey", true},
    {u"Casa", u"House", true},          {u"Mistério", u"Mystery", false},   {u"Sonho", u"Dream", false},
    {u"Guardiã", u"Guardian", true},    {u"Dragão", u"Dragon", false},      {u"Estação", u"Station", true},
};

constexpr Adjective kAdjectives[] = {
    {u"Perdido", u"Perdida", u"Lost"},         {u"Silencioso", u"Silenciosa", u"Silent"},
    {u"Último", u"Última", u"Last"},           {u"Proibido", u"Proibida", u"Forbidden"},
    {u"Dourado", u"Dourada", u"Golden"},       {u"Esquecido", u"Esquecida", u"Forgotten"},
    {u"Escuro", u"Escura", u"Dark"},           {u"Eterno", u"Eterna", u"Eternal"},
    {u"Selvagem", u"Selvagem", u"Wild"},       {u"Invisível", u"Invisível", u"Invisible"},
    {u"Vermelho", u"Vermelha", u"Red"},        {u"Sagrado", u"Sagrada", u"Sacred"},
    {u"Quebrado", u"Quebrada", u"Broken"},     {u"Distante", u"Distante", u"Distant"},
};

constexpr Pair kPlaces[] = {
    {u"do Sertão", u"of the Backlands"}, {u"de Lisboa", u"of Lisbon"},      {u"da Amazônia", u"of the Amazon"},
    {u"do Norte", u"of the North"},      {u"de Ouro Preto", u"of Ouro Preto"}, {u"da Serra", u"of the Mountains"},
    {u"do Mar", u"of the Sea"},          {u"de São Paulo", u"of São Paulo"}, {u"do Pantanal", u"of the Pantanal"},
    {u"de Copacabana", u"of Copacabana"}, {u"do Deserto", u"of the Desert"}, {u"da Meia-Noite", u"of Midnight"},
    {u"de Salvador", u"of Salvador"},    {u"do Cerrado", u"of the Savanna"}, {u"da Lagoa", u"of the Lagoon"},
    {u"de Inverno", u"of Winter"},
};

constexpr Pair kSubtitles[] = {
    {u"O Retorno", u"The Return"},      {u"A Origem", u"The Origin"},     {u"O Despertar", u"The Awakening"},
    {u"A Vingança", u"The Revenge"},    {u"O Resgate", u"The Rescue"},    {u"A Lenda", u"The Legend"},
    {u"O Acerto de Contas", u"The Reckoning"}, {u"A Fuga", u"The Escape"}, {u"O Julgamento", u"The Trial"},
    {u"A Travessia", u"The Crossing"},  {u"O Começo", u"The Beginning"},  {u"A Revolução", u"The Revolution"},
};

constexpr const char16_t *kPeople[] = {
    u"Lucas", u"Ana", u"Tiago", u"Beatriz", u"João", u"Helena", u"Rafael", u"Luíza",
    u"Caio", u"Marina", u"Otávio", u"Irene", u"Sebastião", u"Cecília", u"Joaquim", u"Íris",
};

constexpr const char16_t *kChannelPrefixes[] = {
    u"TV", u"Rede", u"Canal", u"Cine", u"Esporte", u"Mundo", u"Planeta", u"Notícias",
};
constexpr const char16_t *kChannelCores[] = {
    u"Aurora", u"Horizonte", u"Sertão", u"Litoral", u"Estrela", u"Cerrado", u"Pampa", u"Amazônia",
    u"Capital", u"Paulista", u"Carioca", u"Mineira", u"Nordeste", u"Vale", u"Atlântico", u"Ipê",
    u"Jangada", u"Farol", u"Maré", u"Araucária",
};
// The repeated empty entry acts as a weight: 3 of 9 draws leave the channel without a region.
// Suffixes carry their own leading space because they are appended directly.
constexpr const char16_t *kRegions[] = {u"", u"", u"", u" SP", u" RJ", u" MG", u" BA", u" RS", u" PE"};
constexpr const char16_t *kQualityTags[] = {u"", u" HD", u" FHD", u" 4K", u" ⁴ᴷ", u" SD", u" [L]", u" H265"};
constexpr const char16_t *kEmoji[] = {u"🔥 ", u"⭐ ", u"🎬 ", u"🔴 ", u"⚽ "};

struct GenreEntry { int id; const char16_t *name; };
constexpr GenreEntry kGenres[] = {
    {28, u"Ação"}, {12, u"Aventura"}, {16, u"Animação"}, {35, u"Comédia"}, {80, u"Crime"},
    {99, u"Documentário"}, {18, u"Drama"}, {10751, u"Família"}, {14, u"Fantasia"}, {36, u"História"},
    {27, u"Terror"}, {10402, u"Música"}, {9648, u"Mistério"}, {10749, u"Romance"},
    {878, u"Ficção científica"}, {10770, u"Filme de TV"}, {53, u"Suspense"}, {10752, u"Guerra"},
    {37, u"Faroeste"}, {10759, u"Ação e aventura"}, {10762, u"Infantil"}, {10763, u"Jornalismo"},
    {10764, u"Reality show"}, {10765, u"Ficção e fantasia"}, {10766, u"Novela"}, {10767, u"Talk show"},
    {10768, u"Guerra e política"},
};
// Fallback genres for items whose category does not fix one. Ids in both pools need a row in
// kGenres, otherwise genreName gives an empty text for them.
constexpr int kMovieGenrePool[] = {28, 12, 16, 35, 80, 99, 18, 10751, 14, 36, 27, 9648, 10749, 878, 53, 10752, 37};
constexpr int kSeriesGenrePool[] = {10759, 16, 35, 80, 99, 18, 10751, 9648, 10762, 10764, 10765, 10766, 10768};

// The weight is a share relative to the sum of its table, not a percentage. A genre of 0 means the
// category fixes no genre. Ids follow from the position in the table, so inserting a row shifts
// the ids of the rows after it.
struct CategorySeed { const char16_t *name; int weight; int genre; bool adult; };

// Weight 0 marks the listed category that no item belongs to.
constexpr CategorySeed kLiveCategories[] = {
    {u"Canais Abertos", 14, 0, false}, {u"Esportes", 12, 0, false},   {u"Notícias", 8, 0, false},
    {u"Filmes 24h", 9, 0, false},      {u"Séries 24h", 6, 0, false},  {u"Infantil", 7, 0, false},
    {u"Documentários", 6, 0, false},   {u"Música", 5, 0, false},      {u"Variedades  ", 6, 0, false},
    {u"Religiosos", 3, 0, false},      {u"Internacionais", 6, 0, false}, {u"Canais 4K", 5, 0, false},
    {u"Pay-per-view (vazio)", 0, 0, false}, {u"Adultos", 3, 0, true}, {u"XXX", 2, 0, true},
};
// The weights add up to 108, so a category of weight 12 receives about one in nine of the items
// that get a listed category. The name prefix "Lançamentos" is also tested in item to give recent
// dates.
constexpr CategorySeed kMovieCategories[] = {
    {u"Lançamentos", 10, 0, false},   {u"Ação", 12, 28, false},        {u"Comédia", 11, 35, false},
    {u"Drama", 11, 18, false},        {u"Terror", 7, 27, false},       {u"Suspense", 7, 53, false},
    {u"Ficção Científica", 6, 878, false}, {u"Animação", 6, 16, false}, {u"Romance", 6, 10749, false},
    {u"Documentários", 4, 99, false}, {u"Nacionais", 6, 0, false},     {u"Infantil", 5, 10751, false},
    {u"Guerra", 3, 10752, false},     {u"Faroeste", 2, 37, false},     {u"Legendados", 5, 0, false},
    {u"Filmes 4K", 3, 0, false},      {u"Coleção Especial (em breve)", 0, 0, false},
    {u"+18", 2, 0, true},             {u"Filmes XXX", 2, 0, true},
};
constexpr CategorySeed kSeriesCategories[] = {
    {u"Séries Nacionais", 10, 18, false}, {u"Drama", 12, 18, false},  {u"Comédia", 10, 35, false},
    {u"Policial", 9, 80, false},      {u"Ficção e Fantasia", 8, 10765, false}, {u"Animes", 7, 16, false},
    {u"Novelas", 8, 10766, false},    {u"Documentais", 5, 99, false}, {u"Infantil", 6, 10762, false},
    {u"Reality Shows", 4, 10764, false}, {u"Minisséries", 5, 0, false}, {u"Lançamentos 2025", 0, 0, false},
    {u"Adultos +18", 2, 0, true},
};

// Percent of items that go to a category the categories answer does not list, and to a null category.
constexpr int kUnlistedPerMille = 8;
// Both shares are counted out of 1000 in item: a draw of 0 to 7 gives the unlisted id, 8 to 11
// gives no category, and 12 to 999 goes on to the weighted choice.
constexpr int kNullCategoryPerMille = 4;
// Must stay outside the ids given by buildCategories, which run from 1, 101 and 201 for the three
// kinds.
constexpr const char *kUnlistedCategoryId = "9999";

struct Titles { QString pt; QString en; };

// Composes the Portuguese and English titles from the same draws, so the two stay translations of
// each other. The generator is taken by reference because the caller goes on drawing from the
// advanced state.
Titles makeTitle(Rng &rng)
{
    const Noun &noun = kNouns[rng.below(std::size(kNouns))];
    const QString art = noun.feminine ? u"A"_s : u"O"_s;
    const QString artLower = noun.feminine ? u"a"_s : u"o"_s;
    Titles t;
    // Six outcomes give four patterns: a place and an adjective pattern with two chances each, and
    // the person and "Operação" patterns with one each. "Noite" with "do Mar" becomes "A Noite do
    // Mar" and "The Night of the Sea".
    switch (rng.below(6)) {
    case 0:
    case 1: {
        const Pair &place = kPlaces[rng.below(std::size(kPlaces))];
        t.pt = art + u' ' + QStringView(noun.pt) + u' ' + QStringView(place.pt);
        t.en = u"The "_s + QStringView(noun.en) + u' ' + QStringView(place.en);
        break;
    }
    case 2:
    case 3: {
        const Adjective &adj = kAdjectives[rng.below(std::size(kAdjectives))];
        const QStringView adjective(noun.feminine ? adj.f : adj.m);
        // "Último" reads naturally only before its noun.
        if (adjective.startsWith(u"Últim"))
            t.pt = art + u' ' + adjective + u' ' + QStringView(noun.pt);
        else
            t.pt = art + u' ' + QStringView(noun.pt) + u' ' + adjective;
        // English needs no special case, since its adjective comes before the noun anyway: "O
        // Último Lobo" pairs with "The Last Wolf".
        t.en = u"The "_s + QStringView(adj.en) + u' ' + QStringView(noun.en);
        break;
    }
    case 4: {
        const char16_t *person = kPeople[rng.below(std::size(kPeople))];
        const Adjective &adj = kAdjectives[rng.below(std::size(kAdjectives))];
        const QStringView adjective(noun.feminine ? adj.f : adj.m);
        t.pt = adjective.startsWith(u"Últim")
                   ? QString(QStringView(person) + u" e " + artLower + u' ' + adjective + u' ' + QStringView(noun.pt))
                   : QString(QStringView(person) + u" e " + artLower + u' ' + QStringView(noun.pt) + u' ' + adjective);
        t.en = QStringView(person) + u" and the " + QStringView(adj.en) + u' ' + QStringView(noun.en);
        break;
    }
    default: {
        const Pair &place = kPlaces[rng.below(std::size(kPlaces))];
        t.pt = u"Operação "_s + QStringView(noun.pt) + u' ' + QStringView(place.pt);
        t.en = u"Operation "_s + QStringView(noun.en) + u' ' + QStringView(place.en);
        break;
    }
    }
    // A quarter of titles get a subtitle. The sequel number is tried only on the rest, so it
    // appears on about 9 in 100 titles (12% of 75%), and a title never has both.
    if (rng.chance(25)) {
        const Pair &sub = kSubtitles[rng.below(std::size(kSubtitles))];
        t.pt += u": "_s + QStringView(sub.pt);
        t.en += u": "_s + QStringView(sub.en);
    } else if (rng.chance(12)) {
        // Numbers run from 2 to 4, as a first part would not carry one.
        const QString n = QString::number(2 + rng.below(3));
        t.pt += u' ' + n;
        t.en += u' ' + n;
    }
    return t;
}

int drawYear(Rng &rng)
{
    // Mostly recent titles, a long tail back to 1970.
    if (rng.chance(70))
        return 2010 + rng.below(16);
    // Covers 1970 to 2009 and so does not overlap the recent range of 2010 to 2025.
    return 1970 + rng.below(40);
}

// Returns the rating as a finished JSON token and stores the matching number in value, so the two
// agree whatever form is chosen. Forms without a rating store 0. It makes two draws in every case,
// which keeps later draws in step whichever form comes out.
QByteArray ratingToken(Rng &rng, double *value)
{
    const int form = rng.below(100);
    const double r = (30 + rng.below(66)) / 10.0; // 3.0 .. 9.5
    const QByteArray text = QByteArray::number(r, 'f', 1);
    // The limits are cumulative: 45% quoted, 15% a bare number, 10% quoted with spaces around it,
    // 10% an empty text, 10% a quoted zero, 5% a bare zero and the last 5% null.
    if (form < 45) { *value = r; return '"' + text + '"'; }
    if (form < 60) { *value = r; return text; }
    if (form < 70) { *value = r; return "\" " + text + " \""; }
    if (form < 80) { *value = 0; return "\"\""; }
    if (form < 90) { *value = 0; return "\"0\""; }
    if (form < 95) { *value = 0; return "0"; }
    *value = 0;
    return "null";
}

// Writes the decimal digits straight into out, without a temporary byte array for each number.
// Digits come out lowest first, so they are collected in a buffer and appended backwards.
void appendNumber(QByteArray &out, qint64 value)
{
    // A 64-bit magnitude has at most 20 digits, and the sign is appended separately, so 24 bytes
    // are enough.
    char buffer[24];
    int n = 0;
    bool negative = value < 0;
    // Adding 1 before negating keeps the smallest qint64 from overflowing, as its positive
    // counterpart does not fit. For -5 this gives -(-4) = 4, then 4 + 1 = 5.
    quint64 v = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    // The body runs at least once so that 0 is written as "0" and not as nothing.
    do {
        buffer[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        out.append('-');
    while (n)
        out.append(buffer[--n]);
}

void appendIdToken(QByteArray &out, qint64 id, bool asString)
{
    if (asString)
        out.append('"');
    appendNumber(out, id);
    if (asString)
        out.append('"');
}

// An empty id stands for no category and becomes null, even when a number is asked for. The id is
// copied without escaping, which holds as long as ids consist of digits.
void appendCategoryToken(QByteArray &out, const QByteArray &id, bool asNumber)
{
    if (id.isEmpty()) {
        out.append("null");
    } else if (asNumber) {
        out.append(id);
    } else {
        out.append('"');
        out.append(id);
        out.append('"');
    }
}

// Numbers the categories upwards from firstId and fills weights in the same order, so one index
// addresses both lists. The total is reset here but weights is only appended to, so it must be
// empty on entry.
QList<CategoryInfo> buildCategories(const CategorySeed *seeds, int count, int firstId, QList<int> *weights,
                                    int *total)
{
    QList<CategoryInfo> list;
    *total = 0;
    for (int i = 0; i < count; ++i) {
        CategoryInfo c;
        c.id = QByteArray::number(firstId + i);
        c.name = QString::fromUtf16(seeds[i].name);
        c.adult = seeds[i].adult;
        // A category counts as empty exactly when its weight is 0, because the weighted choice in
        // item can then never land on it.
        c.empty = seeds[i].weight == 0;
        c.genre = seeds[i].genre;
        list.append(c);
        weights->append(seeds[i].weight);
        *total += seeds[i].weight;
    }
    return list;
}

} // namespace

// Returns an empty string for an id that is not in the table.
QString genreName(int id)
{
    for (const GenreEntry &g : kGenres) {
        if (g.id == id)
            return QString::fromUtf16(g.name);
    }
    return {};
}

// Matches the whole action name, case included. On false, section is left as it was, so the caller
// must check the result before using it.
bool sectionForAction(QByteArrayView action, Section *section)
{
    static const std::array<std::pair<QByteArrayView, Section>, 6> table{{
        {"get_live_categories", Section::LiveCategories},
        {"get_live_streams", Section::LiveStreams},
        {"get_vod_categories", Section::VodCategories},
        {"get_vod_streams", Section::VodStreams},
        {"get_series_categories", Section::SeriesCategories},
        {"get_series", Section::Series},
    }};
    for (const auto &[name, value] : table) {
        if (name == action) {
            *section = value;
            return true;
        }
    }
    return false;
}

// Works on its own copy of the options. Negative sizes become 0, so the section is an empty list,
// and the categories are built once here because item and sectionJson only read them.
Generator::Generator(const Options &options)
    : m_options(options)
{
    m_options.sizes.channels = qMax(0, m_options.sizes.channels);
    m_options.sizes.movies = qMax(0, m_options.sizes.movies);
    m_options.sizes.series = qMax(0, m_options.sizes.series);
    // Image paths are joined with a leading slash later, so trailing ones are removed to avoid a
    // double slash.
    while (m_options.imageOrigin.endsWith('/'))
        m_options.imageOrigin.chop(1);
    m_categories[0] = buildCategories(kLiveCategories, int(std::size(kLiveCategories)), 1, &m_weights[0],
                                      &m_weightTotal[0]);
    m_categories[1] = buildCategories(kMovieCategories, int(std::size(kMovieCategories)), 101, &m_weights[1],
                                      &m_weightTotal[1]);
    m_categories[2] = buildCategories(kSeriesCategories, int(std::size(kSeriesCategories)), 201, &m_weights[2],
                                      &m_weightTotal[2]);
}

int Generator::count(Kind kind) const
{
    switch (kind) {
    case Kind::Live: return m_options.sizes.channels;
    case Kind::Movie: return m_options.sizes.movies;
    case Kind::Series: return m_options.sizes.series;
    }
    return 0;
}

const QList<CategoryInfo> &Generator::categories(Kind kind) const
{
    return m_categories[int(kind)];
}

// Maps an index to an id by adding a base for the kind. The ranges stay apart up to 99,000
// channels and 600,000 movies. Beyond that, ids repeat between kinds, though not within one.
qint64 Generator::idFor(Kind kind, int index)
{
    switch (kind) {
    case Kind::Live: return 1001 + index;
    case Kind::Movie: return 100001 + index;
    case Kind::Series: return 700001 + index;
    }
    return 0;
}

// Inverse of idFor within the configured size: a live id of 1005 gives index 4 if there are at
// least 5 channels. Ids below the base or past the last item give -1. The check is done in 64
// bits, before the cast could cut off a large id.
int Generator::indexForId(Kind kind, qint64 id) const
{
    const qint64 index = id - idFor(kind, 0);
    if (index < 0 || index >= count(kind))
        return -1;
    return int(index);
}

// Computes one item from scratch, drawing its fields from one random sequence. The order of the
// draws is part of the result: a new draw in the middle changes the fields after it for existing
// ids, so additions disturb least at the end. The index is not checked against count here.
ItemInfo Generator::item(Kind kind, int index) const
{
    ItemInfo it;
    it.kind = kind;
    it.index = index;
    it.id = idFor(kind, index);
    Rng rng = rngFor(m_options.seed, kind, index, 1);
    const int k = int(kind);

    // Category: weighted draw among the listed ones, with a few unlisted and null categories.
    const int per = rng.below(1000);
    const CategoryInfo *category = nullptr;
    if (per < kUnlistedPerMille) {
        it.categoryId = kUnlistedCategoryId;
    } else if (per < kUnlistedPerMille + kNullCategoryPerMille) {
        it.categoryId.clear();
    } else {
        // Walks the categories, taking off each weight until the draw goes below zero. With live
        // weights 14 and 12, a draw of 20 leaves 6 and then -6, which selects the second category.
        // A weight of 0 cannot turn a non-negative value negative, so those categories are
        // skipped.
        int pick = rng.below(m_weightTotal[k]);
        for (int i = 0; i < m_categories[k].size(); ++i) {
            pick -= m_weights[k][i];
            if (pick < 0) {
                category = &m_categories[k][i];
                break;
            }
        }
        it.categoryId = category ? category->id : m_categories[k].first().id;
    }
    // Applied after the draw, not instead of it, so the option does not shift the random sequence
    // for the fields that follow. It also replaces the unlisted and the missing category.
    if (kind == Kind::Live && m_options.sizes.channelsInOneCategory)
        it.categoryId = m_categories[k].first().id;
    it.idAsString = rng.chance(12);

    const QByteArray origin = m_options.imageOrigin;
    if (kind == Kind::Live) {
        const char16_t *prefix = kChannelPrefixes[rng.below(std::size(kChannelPrefixes))];
        const char16_t *core = kChannelCores[rng.below(std::size(kChannelCores))];
        QString base = QStringView(prefix) + u' ' + QStringView(core);
        if (rng.chance(30))
            base += u' ' + QString::number(1 + rng.below(3));
        base += QStringView(kRegions[rng.below(std::size(kRegions))]);
        // One row per channel in the one-category list: names would otherwise repeat and their quality
        // variants share a row.
        if (m_options.sizes.channelsInOneCategory)
            base += u' ' + QString::number(index + 1);
        // The title stays plain, while the name below gets the quality tag, emoji and trailing
        // spaces a messy list would have.
        it.title = base;
        it.originalTitle = base;
        QString name = base + QStringView(kQualityTags[rng.below(std::size(kQualityTags))]);
        if (rng.chance(6))
            name.prepend(QStringView(kEmoji[rng.below(std::size(kEmoji))]));
        if (rng.chance(10))
            name += u"  "_s;
        it.name = name;
        it.epgChannelId = "ch" + QByteArray::number(it.id) + ".br";
        // Every third channel keeps an archive, of 3 or 7 days by turns.
        if (index % 3 == 0)
            it.archiveDays = (index / 3) % 2 == 0 ? 7 : 3;
        // posterUrl keeps the full address even when the JSON token below is empty, null or a
        // relative path.
        it.posterUrl = origin + "/logos/" + QByteArray::number(it.id) + ".png";
        const int iconForm = rng.below(100);
        if (iconForm < 84)
            it.iconJson = '"' + it.posterUrl + '"';
        else if (iconForm < 90)
            it.iconJson = "\"\"";
        else if (iconForm < 95)
            it.iconJson = "null";
        else
            it.iconJson = "\"/logos/" + QByteArray::number(it.id) + ".png\"";
        it.ratingJson = "\"\"";
        // Up to three years back in seconds: 94,608,000 still fits the int that below takes.
        it.added = kAddedBase - qint64(rng.below(3 * 365 * 86400));
        it.addedForm = rng.chance(85) ? 0 : 1;
        // Channels are complete here. The title, year, genre and rating steps below apply to
        // movies and series only.
        return it;
    }

    const Titles titles = makeTitle(rng);
    it.title = titles.pt;
    it.originalTitle = titles.en;
    it.year = drawYear(rng);
    const int pool = kind == Kind::Movie ? int(std::size(kMovieGenrePool)) : int(std::size(kSeriesGenrePool));
    const int *genrePool = kind == Kind::Movie ? kMovieGenrePool : kSeriesGenrePool;
    // The genre of the category comes first so that an item fits where it is listed. The pool is
    // used when the category fixes none, or when the item has an unlisted or missing category.
    // Either way the list has at least one entry, which the series output relies on.
    if (category && category->genre)
        it.genres.append(category->genre);
    else
        it.genres.append(genrePool[rng.below(pool)]);
    if (rng.chance(60)) {
        // A repeat of the first genre is dropped and not drawn again, so somewhat fewer than 60%
        // of items end up with two.
        const int second = genrePool[rng.below(pool)];
        if (!it.genres.contains(second))
            it.genres.append(second);
    }

    // Display name: year suffix, subtitle tags, quality tags, emoji, trailing spaces, original title.
    const bool showOriginal = kind == Kind::Movie && rng.chance(8);
    QString name = showOriginal ? titles.en : titles.pt;
    // Cumulative limits again: 55% end in "(2015)", 8% in "(2015) [L]", 5% in "4K", 4% in "-
    // 2015", and the remaining 28% get no suffix.
    const int form = rng.below(100);
    if (form < 55)
        name += u" ("_s + QString::number(it.year) + u')';
    else if (form < 63)
        name += u" ("_s + QString::number(it.year) + u") [L]"_s;
    else if (form < 68)
        name += u" 4K"_s;
    else if (form < 72)
        name += u" - "_s + QString::number(it.year);
    // A movie shown under its original title carries the [L] tag, and the check avoids adding it
    // twice when the suffix already did.
    if (showOriginal && !name.contains(u"[L]"))
        name += u" [L]"_s;
    if (rng.chance(4))
        name.prepend(QStringView(kEmoji[rng.below(std::size(kEmoji))]));
    if (rng.chance(6))
        name += u"   "_s;
    it.name = name;

    it.ratingJson = ratingToken(rng, &it.rating);
    it.added = kAddedBase - qint64(rng.below(4 * 365)) * 86400 - rng.below(86400);
    // Items in a category of new releases are moved to the last 20 days before the reference time.
    // The series category with this prefix has weight 0 and is never chosen, so this affects
    // movies only.
    if (category && category->name.startsWith(u"Lançamentos"))
        it.added = kAddedBase - qint64(rng.below(20)) * 86400 - rng.below(86400);
    const int addedForm = rng.below(100);
    if (kind == Kind::Series) {
        // Providers usually send series with "last_modified" only.
        it.addedForm = addedForm < 80 ? 2 : (addedForm < 97 ? 0 : 3);
    } else {
        // The form decides what appendAdded writes: 0 a quoted "added", 1 a numeric one, 2
        // "last_modified", 3 no date at all. For movies the shares are 78, 12, 7 and 3 percent.
        it.addedForm = addedForm < 78 ? 0 : (addedForm < 90 ? 1 : (addedForm < 97 ? 2 : 3));
    }

    const char prefix = kind == Kind::Movie ? 'm' : 's';
    it.posterUrl = origin + "/t/p/w600_and_h900_bestv2/" + prefix + QByteArray::number(it.id) + ".jpg";
    const int iconForm = rng.below(100);
    if (kind == Kind::Movie) {
        const int ext = rng.below(100);
        // The last 5% have an empty extension, which the output turns into null.
        it.extension = ext < 62 ? QByteArray("mp4") : (ext < 95 ? QByteArray("mkv") : QByteArray());
        if (iconForm < 82) {
            it.iconJson = '"' + it.posterUrl + '"';
        } else if (iconForm < 88) {
            it.iconJson = "null"; // the picture is in "cover"
            // coverJson has three meanings for the output: left empty the key is omitted, "null"
            // writes the key with null, and otherwise it holds a quoted address.
            it.coverJson = '"' + it.posterUrl + '"';
        } else if (iconForm < 92) {
            it.iconJson = "\"\"";
            it.coverJson = "null";
        } else if (iconForm < 95) {
            it.iconJson = "null";
        } else if (iconForm < 98) {
            // The prefix is wrapped in a byte array because a string literal plus a char would
            // move the pointer instead of joining text.
            it.iconJson = "\"/t/p/w500/" + QByteArray(1, prefix) + QByteArray::number(it.id) + ".jpg\"";
        } else {
            QByteArray upper = it.posterUrl;
            // Overwrites the first four characters, so it expects the image origin to start with
            // "http". The result is an address with an upper-case scheme.
            upper.replace(0, 4, "HTTP");
            it.iconJson = '"' + upper + '"';
        }
    } else {
        if (iconForm < 88)
            it.iconJson = '"' + it.posterUrl + '"';
        else if (iconForm < 94)
            it.iconJson = "\"\"";
        else
            it.iconJson = "null";
    }
    return it;
}

namespace {

// Writes the whole array, including categories without items. The fourth of every five entries has
// a numeric id, chosen by position, so the output is the same on each call.
void appendCategories(QByteArray &out, const QList<CategoryInfo> &categories)
{
    out.append('[');
    bool first = true;
    int n = 0;
    for (const CategoryInfo &c : categories) {
        if (!first)
            out.append(',');
        first = false;
        out.append("{\"category_id\":");
        // Some providers send category ids as numbers.
        appendCategoryToken(out, c.id, (n++ % 5) == 3);
        out.append(",\"category_name\":");
        appendJsonString(out, c.name);
        out.append(",\"parent_id\":0}");
    }
    out.append(']');
}

// Starts with a comma of its own, so it must follow another member of the object. Form 3 writes
// nothing, comma included, and the object stays valid.
void appendAdded(QByteArray &out, const ItemInfo &it)
{
    switch (it.addedForm) {
    case 0:
        out.append(",\"added\":\"");
        appendNumber(out, it.added);
        out.append('"');
        break;
    case 1:
        out.append(",\"added\":");
        appendNumber(out, it.added);
        break;
    case 2:
        out.append(",\"last_modified\":\"");
        appendNumber(out, it.added);
        out.append('"');
        break;
    default:
        break;
    }
}

} // namespace

// Category sections are written directly. Item sections are split into index ranges, rendered by
// appendItems into separate buffers and joined in order. A size of 0 gives "[]".
QByteArray Generator::sectionJson(Section section) const
{
    QByteArray out;
    switch (section) {
    case Section::LiveCategories:
        appendCategories(out, m_categories[0]);
        return out;
    case Section::VodCategories:
        appendCategories(out, m_categories[1]);
        return out;
    case Section::SeriesCategories:
        appendCategories(out, m_categories[2]);
        return out;
    default:
        break;
    }

    const Kind kind = section == Section::LiveStreams ? Kind::Live
                      : section == Section::VodStreams ? Kind::Movie
                                                       : Kind::Series;
    const int n = count(kind);
    // Large lists are written in slices on several threads and joined; the bytes do not change.
    const int threads = n < 20000 ? 1 : int(qBound(1u, std::thread::hardware_concurrency(), 8u));
    // The list gets its full size before any worker starts, because the workers hold pointers to
    // its elements and growing it would move them. Each worker writes to its own slice only.
    QList<QByteArray> slices(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The end of one range is the start of the next, so no index is lost or doubled when the
        // division has a remainder: 20,003 items on 4 threads split at 5000, 10001 and 15002. The
        // 64-bit product avoids overflow.
        const int from = int(qint64(n) * t / threads);
        const int to = int(qint64(n) * (t + 1) / threads);
        auto work = [this, kind, from, to, slice = &slices[t]] { appendItems(*slice, kind, from, to); };
        // The calling thread does the last range itself, so one thread fewer is started and a
        // small list starts none.
        if (t + 1 < threads)
            workers.emplace_back(work);
        else
            work();
    }
    // The slices may be read only after all workers have finished.
    for (std::thread &w : workers)
        w.join();
    // Starts at 2 for the brackets. The commas between items are already inside the slices.
    qsizetype total = 2;
    for (const QByteArray &slice : std::as_const(slices))
        total += slice.size();
    out.reserve(total);
    out.append('[');
    for (const QByteArray &slice : std::as_const(slices))
        out.append(slice);
    out.append(']');
    return out;
}

// Renders the items from "from" up to but not including "to", without the array brackets. It
// changes nothing but out, which lets several ranges run at the same time.
void Generator::appendItems(QByteArray &out, Kind kind, int from, int to) const
{
    // The bytes per item are an estimate to avoid repeated growth. A longer row still fits, at the
    // cost of a reallocation.
    out.reserve(qsizetype(to - from) * (kind == Kind::Series ? 420 : 330));
    for (int i = from; i < to; ++i) {
        const ItemInfo it = item(kind, i);
        // Depends on the absolute index, not on the start of the range. A slice that starts at
        // 5000 opens with a comma, and so the joined slices form one valid list.
        if (i)
            out.append(',');
        out.append("{\"num\":");
        appendNumber(out, i + 1);
        out.append(",\"name\":");
        appendJsonString(out, it.name);
        // One item in nine has its category id as a number. This goes by position and does not
        // have to agree with the form used in the category list, so a reader has to compare both
        // forms.
        const bool numberCategory = (i % 9) == 4;
        switch (kind) {
        case Kind::Live:
            out.append(",\"stream_type\":\"live\",\"stream_id\":");
            appendIdToken(out, it.id, it.idAsString);
            out.append(",\"stream_icon\":");
            out.append(it.iconJson);
            out.append(",\"epg_channel_id\":");
            appendJsonString(out, QByteArrayView(it.epgChannelId));
            appendAdded(out, it);
            out.append(",\"is_adult\":\"0\",\"category_id\":");
            appendCategoryToken(out, it.categoryId, numberCategory);
            out.append(",\"custom_sid\":\"\",\"tv_archive\":");
            appendNumber(out, it.archiveDays > 0 ? 1 : 0);
            out.append(",\"direct_source\":\"\",\"tv_archive_duration\":");
            // Providers send the duration as a number or as a text.
            if (i % 2)
                appendNumber(out, it.archiveDays);
            else
                appendJsonString(out, QByteArrayView(QByteArray::number(it.archiveDays)));
            out.append('}');
            break;
        case Kind::Movie:
            out.append(",\"stream_type\":\"movie\",\"stream_id\":");
            appendIdToken(out, it.id, it.idAsString);
            out.append(",\"stream_icon\":");
            out.append(it.iconJson);
            if (!it.coverJson.isEmpty()) {
                out.append(",\"cover\":");
                out.append(it.coverJson);
            }
            out.append(",\"rating\":");
            out.append(it.ratingJson);
            out.append(",\"rating_5based\":");
            // Half the rating with two decimals, so 7.5 gives 3.75. Items without a rating give
            // 0.00, even where the rating itself is null or an empty text.
            out.append(QByteArray::number(it.rating / 2, 'f', 2));
            appendAdded(out, it);
            out.append(",\"is_adult\":\"0\",\"category_id\":");
            appendCategoryToken(out, it.categoryId, numberCategory);
            out.append(",\"container_extension\":");
            if (it.extension.isEmpty()) {
                out.append("null");
            } else {
                out.append('"');
                out.append(it.extension);
                out.append('"');
            }
            out.append(",\"custom_sid\":\"\",\"direct_source\":\"\"}");
            break;
        case Kind::Series:
            out.append(",\"series_id\":");
            appendIdToken(out, it.id, it.idAsString);
            out.append(",\"cover\":");
            out.append(it.iconJson);
            out.append(",\"plot\":");
            // Needs at least one genre, which item provides for series. A drama from 2015 reads
            // "Uma história de drama em 2015."
            appendJsonString(out, QString(u"Uma história de " + genreName(it.genres.first()).toLower()
                                              + u" em " + QString::number(it.year) + u'.'));
            out.append(",\"genre\":");
            appendJsonString(out, genreName(it.genres.first()));
            out.append(",\"releaseDate\":\"");
            // Only the year varies, as the month and day are fixed text.
            appendNumber(out, it.year);
            out.append("-03-01\"");
            appendAdded(out, it);
            out.append(",\"rating\":");
            out.append(it.ratingJson);
            out.append(",\"rating_5based\":");
            out.append(QByteArray::number(it.rating / 2, 'f', 2));
            out.append(",\"backdrop_path\":[\"");
            out.append(m_options.imageOrigin);
            out.append("/t/p/w1280/b-s");
            appendNumber(out, it.id);
            out.append(".jpg\"],\"youtube_trailer\":\"\",\"episode_run_time\":\"45\",\"category_id\":");
            appendCategoryToken(out, it.categoryId, numberCategory);
            out.append('}');
            break;
        }
    }
}

// Builds a new Generator, with its category lists, on each call. To get several sections with the
// same options, keep one Generator and call its member.
QByteArray sectionJson(Section section, const Options &options)
{
    return Generator(options).sectionJson(section);
}

// Writes a quoted JSON string. Stretches that need no escaping are copied in one piece, and only
// quotes, backslashes and bytes below 0x20 interrupt them. Bytes from 0x80 up pass unchanged, so
// the input must already be valid UTF-8.
void appendJsonString(QByteArray &out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    qsizetype runStart = 0;
    const qsizetype n = utf8.size();
    const char *data = utf8.data();
    for (qsizetype i = 0; i < n; ++i) {
        // The unsigned cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise
        // be negative and be taken for control characters.
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Flushes what came before the special byte and then skips that byte. For a"b this appends
        // a, then the escaped quote, and leaves b to the append after the loop.
        out.append(data + runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default: {
            const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(escape, 6);
        }
        }
    }
    out.append(data + runStart, n - runStart);
    out.append('"');
}

void appendJsonString(QByteArray &out, QStringView text)
{
    // The temporary UTF-8 array lives until the end of the full expression, so the view stays
    // valid during the call.
    appendJsonString(out, QByteArrayView(text.toUtf8()));
}

} // namespace DemoCatalog
