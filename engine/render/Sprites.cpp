// Loading pictures by resource path, once per process, and their greyscale copies.
#include "engine/render/Sprites.h"

#include <SDL.h>
#include <SDL_image.h>

#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/res/AssetPaths.h"

namespace engine {

namespace {

// Looks pictures up in one process-wide store and loads them from disk on the first request. Get
// tries the last answer, then the colour map, then the set of failed paths, and only then Load.
// GetGray goes through Get for its source and keeps the copy in a map of its own. The pointers
// handed out belong to the store and stay good until Clear, except White's, which Clear leaves
// alone.
struct Cache {
    std::map<std::string, std::unique_ptr<SpriteImage>, std::less<>> colour;
    std::map<std::string, std::unique_ptr<SpriteImage>, std::less<>> gray;
    std::set<std::string, std::less<>> missing;
    std::unique_ptr<SpriteImage> white;
    const SpriteImage* last = nullptr;  ///< the last picture Get found
};

Cache& cache() {
    static Cache c;
    return c;
}

// Starts at 1, so 0 stays the mark of a SpriteImage that was never numbered. Clear does not reset
// the count: a picture loaded again gets a new serial, and a texture keyed on the old one is not
// taken for it.
uint64_t NextSerial() {
    static uint64_t n = 0;
    return ++n;
}

std::shared_ptr<SDL_Surface> Own(SDL_Surface* s) {
    return std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
}

std::unique_ptr<SpriteImage> Load(std::string_view path) {
    auto file = AssetPaths::Resolve(path, {".svg", ".png"});
    if (!file) return nullptr;
    SDL_Surface* raw = IMG_Load(file->c_str());
    if (!raw) {
        Log::Warning("cannot read picture " + *file + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    // The conversion makes a separate surface, so the raw one is freed here whether or not it
    // succeeded.
    SDL_FreeSurface(raw);
    if (!argb) {
        Log::Warning("cannot convert picture " + *file + ": " + SDL_GetError());
        return nullptr;
    }
    auto img = std::make_unique<SpriteImage>();
    img->path = std::string(path);
    img->width = argb->w;
    img->height = argb->h;
    img->surface = Own(argb);
    img->serial = NextSerial();
    return img;
}

/// A copy with each pixel's colour replaced by its luminance (alpha kept).
std::unique_ptr<SpriteImage> MakeGray(const SpriteImage& src) {
    SDL_Surface* s = src.surface.get();
    SDL_Surface* g = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!g) return nullptr;
    SDL_LockSurface(s);
    SDL_LockSurface(g);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped in bytes by each surface's own pitch, which may be more than width * 4.
        const auto* in =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(g->pixels) + y * g->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 p = in[x];
            Uint32 a = p >> 24, r = (p >> 16) & 0xFF, gg = (p >> 8) & 0xFF, b = p & 0xFF;
            // The weights add up to 1000 and the 500 rounds to nearest: white stays 255 (255500 /
            // 1000), pure red gives 76 (76745 / 1000).
            Uint32 l = (r * 299 + gg * 587 + b * 114 + 500) / 1000;
            out[x] = (a << 24) | (l << 16) | (l << 8) | l;
        }
    }
    SDL_UnlockSurface(g);
    SDL_UnlockSurface(s);
    // Copies path and size; the surface, shared with the source until the next line, is then
    // replaced.
    auto img = std::make_unique<SpriteImage>(src);
    img->surface = Own(g);
    img->gray = true;
    img->serial = NextSerial();
    return img;
}

}  // namespace

const SpriteImage* Sprites::Get(std::string_view path) {
    Cache& c = cache();
    if (path.empty()) return nullptr;
    // Drawing asks for every sprite of every frame, mostly the same picture many times in a
    // row (a stream of balls): the last answer is tried first.
    if (c.last && c.last->path == path) return c.last;
    auto it = c.colour.find(path);
    if (it != c.colour.end()) return c.last = it->second.get();
    if (c.missing.count(path)) return nullptr;
    auto img = Load(path);
    if (!img) {
        Log::Warning("no picture at " + std::string(path));
        // Remembered so that later calls neither search the disk nor warn again, even if the file
        // appears, until Clear.
        c.missing.insert(std::string(path));
        return nullptr;
    }
    return c.last = c.colour.emplace(std::string(path), std::move(img)).first->second.get();
}

const SpriteImage* Sprites::GetGray(std::string_view path) {
    Cache& c = cache();
    auto it = c.gray.find(path);
    if (it != c.gray.end()) return it->second.get();
    const SpriteImage* colour = Get(path);
    if (!colour) return nullptr;
    auto img = MakeGray(*colour);
    // A failed copy falls back to the colour picture and is not cached, so the next call tries
    // again.
    if (!img) return colour;
    return c.gray.emplace(std::string(path), std::move(img)).first->second.get();
}

const SpriteImage* Sprites::White() {
    Cache& c = cache();
    if (!c.white) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
        c.white = std::make_unique<SpriteImage>();
        c.white->path = "";
        c.white->width = 4;
        c.white->height = 4;
        c.white->surface = Own(s);
        c.white->serial = NextSerial();
    }
    return c.white.get();
}

void Sprites::Clear() {
    Cache& c = cache();
    // `last` points into the colour map, so it must not outlive the entries.
    c.last = nullptr;
    c.colour.clear();
    c.gray.clear();
    c.missing.clear();
}

}  // namespace engine
