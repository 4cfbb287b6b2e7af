// The bare SDL start: what any SDL program that draws pictures and text does before its first
// frame, and nothing of the game. It links SDL2, SDL2_image and SDL2_ttf (the libraries the
// game draws with), starts SDL's events, makes a software renderer on a 540 x 960 surface, as the
// headless game does, reads one of the game's pictures, draws one frame with it at its size and
// ends. bench/startup times the game's start to its first frame against this program.
// Usage: ballstream_bare_start PICTURE
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

int main(int argc, char** argv) {
    if (argc < 2 || SDL_Init(SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) return 1;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Surface* picture = IMG_Load(argv[1]);
    if (!renderer || !picture) return 1;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_SetRenderDrawColor(renderer, 20, 26, 51, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect at{100, 100, picture->w, picture->h};
    SDL_RenderCopy(renderer, texture, nullptr, &at);
    SDL_RenderFlush(renderer);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
