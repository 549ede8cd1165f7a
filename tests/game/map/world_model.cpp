/*
 * Builds a deterministic world map and the tables derived from it, all within one byte buffer that
 * holds several 80 by 50 layers side by side. Generation raises land, turns heights into terrain
 * codes, applies moisture and erosion, then cuts rivers. After that the finishing pass numbers
 * connected bodies, links 4 by 4 zones by land and by sea and scores sites. Order matters, because
 * links and scores read the body layer, and every random draw comes from one shared generator, so
 * an added, dropped or moved draw changes everything after it.
 */
#include "tests/game/map/world_model.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// The buffer has room for four layers across and four down. The map sits at (x, y), body ranks at
// y + 50, improvements at y + 100 and y + 150, and site values at x + 80. Columns from 160 on
// serve as scratch and backup space during generation.
constexpr int kModelWidth = 320;
constexpr int kModelHeight = 200;
constexpr int kModelColumns = 80;
constexpr int kModelRows = 50;
// This is a terrain type, to be compared with type_at. The raw codes stored in the buffer are a
// different numbering, mapped through type_of_code.
constexpr int16_t kModelOcean = 10;

template <size_t N>
void model_fill_from(std::array<int16_t, N> *out, const std::vector<int64_t> &v, const char *what) {
    // A longer list is accepted and its tail ignored; only a short one throws. Values are narrowed
    // to 16 bits.
    if (v.size() < N) throw std::runtime_error(std::string("too few facts for ") + what);
    for (size_t i = 0; i < N; ++i) (*out)[i] = static_cast<int16_t>(v[i]);
}

int model_abs(int v) {
    return v < 0 ? -v : v;
}

}  // namespace

WorldRules WorldRules::from_facts(const GameFacts &facts) {
    WorldRules r;
    model_fill_from(&r.type_of_code, facts.nums("rules.terrain_of_code"), "codes");
    model_fill_from(&r.dir_dx, facts.nums("directions.dx"), "directions");
    model_fill_from(&r.dir_dy, facts.nums("directions.dy"), "directions");
    model_fill_from(&r.radius_dx, facts.nums("directions.city_radius_dx"), "radius");
    model_fill_from(&r.radius_dy, facts.nums("directions.city_radius_dy"), "radius");
    // The records are read by fixed stride, so the list needs at least 8 values for each entry of
    // yields. Record 3, for example, starts at 24: its yields are values 26 to 28 and its move
    // cost is value 24.
    const std::vector<int64_t> &t = facts.nums("rules.terrain");  // 8 bytes a record
    for (size_t k = 0; k < r.yields.size(); ++k)
        r.yields[k] = {static_cast<int16_t>(t[8 * k + 2]), static_cast<int16_t>(t[8 * k + 3]),
                       static_cast<int16_t>(t[8 * k + 4])};
    const std::vector<int64_t> &w = facts.nums("rules.terrain_work");  // 6 words a type
    for (size_t k = 0; k < r.irrigation.size(); ++k) {
        r.irrigation[k] = static_cast<int16_t>(w[6 * k + 0]);
        r.mine[k] = static_cast<int16_t>(w[6 * k + 2]);
    }
    for (size_t k = 0; k < r.move_cost.size(); ++k) r.move_cost[k] = static_cast<int16_t>(t[8 * k]);
    const std::vector<int64_t> &u = facts.nums("rules.unit_types");  // 11 words a type
    for (size_t k = 0; k < r.unit_moves.size(); ++k) {
        r.unit_domain[k] = static_cast<int16_t>(u[11 * k + 1]);
        r.unit_moves[k] = static_cast<int16_t>(u[11 * k + 2]);
    }
    return r;
}

// Several codes can share one type; the lowest such code wins. The result is -1 if no code has the
// type.
int WorldRules::code_of(int16_t t) const {
    for (size_t c = 0; c < type_of_code.size(); ++c)
        if (type_of_code[c] == t) return static_cast<int>(c);
    return -1;
}

// Searches backwards, from the target towards the unit, so that each reached cell holds its cost
// to the target. The first step is then chosen by comparing the cells around the unit. Direction
// stays at its initial value if the unit isn't reached below the limit.
ModelPath model_path_search(const WorldRules &rules, const ModelSquareFn &type_at,
                            const ModelSquareFn &improvements_at, int ux, int uy, int tx, int ty,
                            bool ship, int moves, int limit, const ModelSquareFn &stack_weight) {
    ModelPath p;
    // The limit doubles as the first upper bound. Once a route is found its cost replaces the
    // limit, and queue entries that cost more are no longer expanded.
    p.cost = static_cast<int16_t>(limit);
    auto cell = [&p, tx, ty](int x, int y) -> int8_t & {
        // The grid is 16 by 16 and centred on the target, which sits at index 16 * 8 + 8 = 136.
        // Zero means not reached, which is why the target itself starts at 1 and every cost is one
        // higher than the steps add up to.
        return p.grid[static_cast<size_t>(16 * (x - tx + 8) + (y - ty + 8))];
    };
    // Queue coordinates stay unwrapped so that they remain close to the target in the grid; only
    // map lookups use the wrapped column. Column -1 becomes 79 and 80 becomes 0. One correction is
    // enough for the small offsets used here.
    auto wrap = [](int x) { return x < 0 ? x + kModelColumns : x >= kModelColumns ? x - 80 : x; };
    auto fits = [&](int x, int y) {
        // Ships need ocean and other units need anything else, but a square with improvement bit 1
        // admits both.
        return (type_at(x, y) == kModelOcean) == ship || (improvements_at(x, y) & 1) != 0;
    };
    auto road = [&](int x, int y) { return (improvements_at(x, y) & 8) != 0; };
    std::array<int, 256> qx{}, qy{};
    qx[0] = tx;
    qy[0] = ty;
    size_t tail = 1;
    cell(tx, ty) = 1;
    for (size_t i = 0;; ++i) {
        const int u = qx[i], v = qy[i];
        const int c = cell(u, v);
        if (c <= p.cost) {
            if (wrap(u) == ux && v == uy) {
                p.cost = static_cast<int16_t>(c);
            } else {
                const bool from_road = road(wrap(u), v);
                for (size_t d = 1; d <= 8; ++d) {
                    const int nx = u + rules.dir_dx[d], ny = v + rules.dir_dy[d];
                    // Staying within 7 squares of the target keeps both grid coordinates between 1
                    // and 15, inside the array.
                    if (model_abs(nx - tx) > 7 || model_abs(ny - ty) > 7) continue;
                    if (ny < 0 || ny >= kModelRows || !fits(wrap(nx), ny)) continue;
                    int step = 0;
                    if (from_road && road(wrap(nx), ny)) {
                        step = 1;
                    } else if (moves == 1) {
                        step = 3;
                    } else {
                        // The terrain charged is that of the square being spread into, the one
                        // nearer the unit. From the target's 1, a neighbour with move cost 2 gets
                        // 1 + 3 * 2 = 7, while a road on both squares gives only 2. A unit with a
                        // single move pays a flat 3 off road.
                        step = 3 * rules.move_cost[static_cast<size_t>(type_at(wrap(nx), ny))];
                    }
                    const int m = c + step;
                    int8_t &old = cell(nx, ny);
                    // A square is queued again whenever a cheaper way to it turns up, so an early,
                    // costly visit is corrected later.
                    if (old == 0 || m < old) {
                        old = static_cast<int8_t>(m);
                        qx[tail] = nx;
                        qy[tail] = ny;
                        tail = (tail + 1) % 256;
                    }
                }
            }
        }
        // The search ends when the queue runs empty or after 224 entries, so the read index stays
        // below the 256 slots.
        if (i == 223 || i + 1 == tail) break;
    }
    if (p.cost >= limit) return p;
    int best = 99, s0 = 0;
    for (int d = 1; d <= 8; ++d) {
        int nx = ux + rules.dir_dx[static_cast<size_t>(d)];
        const int ny = uy + rules.dir_dy[static_cast<size_t>(d)];
        // Brings a neighbour across the column seam back beside the target. With tx = 2 and nx =
        // 78 the gap is 76, so nx becomes -2 and the gap 4.
        if (model_abs(nx - tx) > 71) nx += nx > tx ? -80 : 80;
        if (model_abs(nx - tx) > 7 || model_abs(ny - ty) > 7) continue;
        // Squares off the map were never reached: their cells are empty.
        if (ny < 0 || ny >= kModelRows || !fits(wrap(nx), ny)) continue;
        const int c = cell(nx, ny);
        if (c == 0) continue;
        // Among neighbours of equal cost, the one with the lower sum of stack weight and distance
        // to the target is taken. On a full tie the earlier direction stays.
        const int s = stack_weight(wrap(nx), ny) + model_map_distance(tx, wrap(nx), ty, ny);
        if (c < best || (c == best && s < s0)) {
            best = std::min(best, c);
            p.direction = static_cast<int16_t>(d);
            s0 = s;
        }
    }
    return p;
}

// Approximates distance as the longer axis plus half the shorter, with columns measured the short
// way round. From (2, 0) to (78, 3) the column gap is 80 - 76 = 4, so the result is 4 + 3 / 2 = 5.
int model_map_distance(int x1, int x2, int y1, int y2) {
    int a = model_abs(x1 - x2);
    if (a > 40) a = 80 - a;
    const int b = model_abs(y1 - y2);
    return a > b ? a + b / 2 : b + a / 2;
}

// Returns the route's cost, or -1 if none was found below the limit. A probe function, when set,
// answers in place of the model's own search.
int16_t WorldModel::probe_path(int16_t fx, int16_t fy, int16_t tx, int16_t ty, int16_t sea,
                               int16_t limit) {
    if (probe) return probe(fx, fy, tx, ty, sea, limit);
    // Only a wide gap on both axes is refused here. One wide axis still goes to the search, since
    // columns 78 and 2 are 76 apart by subtraction but 4 apart across the seam.
    if (model_abs(fx - tx) > 7 && model_abs(fy - ty) > 7) return -1;
    const size_t type = sea != 0 ? 16 : 1;
    // Joins two layers into one value: the y + 150 layer supplies the bits from 16 up and the y +
    // 100 layer the low ones, where the search looks for its bits 1 and 8.
    auto improvements = [this](int x, int y) { return (get(x, y + 150) << 4) + get(x, y + 100); };
    const ModelPath p = model_path_search(
        rules, [this](int x, int y) { return type_at(x, y); }, improvements, fx, fy, tx, ty,
        rules.unit_domain[type] == 2, rules.unit_moves[type], limit,
        [this](int x, int y) {
            // A new world has no units: a units-present mark left in the
            // occupancy layer is found stale and cleared.
            if ((get(x + 160, y) & 0x08) != 0) put(x + 160, y, 0);
            return 0;
        });
    return p.direction == -1 ? int16_t{-1} : p.cost;
}

WorldModel::WorldModel(WorldRules r, uint16_t srand_seed)
    : rules(r), buffer(static_cast<size_t>(kModelWidth * kModelHeight), 0) {
    draws.state = srand_seed;
}

uint8_t WorldModel::get(int x, int y) const {
    // The check covers the whole buffer, not one layer. Column 80 is a valid read that lands in
    // the layer to the right, while a coordinate outside the buffer reads as 0 and is ignored on
    // writing.
    if (x < 0 || x >= kModelWidth || y < 0 || y >= kModelHeight) return 0;
    return buffer[static_cast<size_t>(y * kModelWidth + x)];
}

void WorldModel::put(int x, int y, int v) {
    if (x < 0 || x >= kModelWidth || y < 0 || y >= kModelHeight) return;
    buffer[static_cast<size_t>(y * kModelWidth + x)] = static_cast<uint8_t>(v);
}

void WorldModel::generate(bool earth, const std::vector<uint8_t> &earth_layers) {
    on_earth = earth;
    elevation = 0;
    if (earth) {
        // The supplied layers replace the whole buffer, so they must hold 320 * 200 bytes in the
        // same row order; get and put check coordinates only against those fixed dimensions.
        buffer = earth_layers;
    } else {
        random_world();
    }
    // Drops the land mass scratch and the river backup. The finishing pass probes paths, which
    // reads the occupancy marks at x + 160, so leftovers there would be taken for marks.
    for (int y = 0; y < kModelHeight; ++y)
        for (int x = 160; x < kModelWidth; ++x) put(x, y, 0);
    finish();
}

void WorldModel::random_world() {
    std::fill(buffer.begin(), buffer.end(), 0);
    do {
        raise_land_mass();
    } while (elevation < 320 * params[0] + 640);
    // The two outer rings, as the outline routine draws them.
    auto outline = [this](int x, int y, int w, int h) {
        for (int i = 0; i < w; ++i) put(x + i, y, 0), put(x + i, y + h, 0);
        for (int j = 0; j < h; ++j) put(x, y + j, 0), put(x + w, y + j, 0);
    };
    outline(0, 0, 79, 49);
    outline(1, 1, 77, 47);

    // Squares that touch only at a corner.
    for (int x = 1; x < 79; ++x) {
        int y = 1;
        while (y < 49) {
            const int m = (get(x, y) ? 1 : 0) + (get(x + 1, y) ? 2 : 0) + (get(x, y + 1) ? 4 : 0) +
                          (get(x + 1, y + 1) ? 8 : 0);
            // The mask has one bit for each square of a 2 by 2 block. The values 9 (1 + 8) and 6
            // (2 + 4) are the two diagonals, where land meets only at a corner.
            if (m == 9 || m == 6) {
                ++repairs;
                // Writing 1 flattens higher ground too, so a repair that is about to cut down a
                // square above 1 is counted before the writes.
                lowered += get(x + 1, y) > 1 || get(x, y + 1) > 1 || get(x + 1, y + 1) > 1;
                put(x + 1, y, 1);
                put(x, y + 1, 1);
                put(x + 1, y + 1, 1);
                // The new land can form a corner contact with the column to the left, so the scan
                // steps back there and goes on from the same row.
                if (x != 0) --x;
            } else {
                ++y;
            }
        }
    }

    // Temperature.
    for (int x = 0; x < kModelColumns; ++x) {
        for (int y = 0; y < kModelRows; ++y) {
            const int h = get(x, y);
            if (h == 0) {
                put(x, y, 1);
            } else if (h == 1) {
                const int r = draws.below(8);
                const int d = model_abs(29 - y - r);
                // Height 1 is sorted into bands by distance from a row near the middle, blurred by
                // the draw. For y = 5, r = 0 and params[1] = 1, d is 24 and q is 24 / 6 = 4,
                // giving code 7. Division truncates towards zero, so differences from -5 to 5 all
                // give band 0.
                const int q = (d - params[1] + 1) / 6;
                if (q == 0 || q == -1)
                    put(x, y, 14);
                else if (q == 1 || q == 2)
                    put(x, y, 6);
                else if (q == 3 || q == 4)
                    put(x, y, 7);
                else if (q == 5 || q == 6)
                    put(x, y, 15);
            } else if (h == 2) {
                put(x, y, 12);
            } else {
                put(x, y, 13);
            }
        }
    }

    // Moisture.
    for (int y = 0; y < kModelRows; ++y) {
        const int l = model_abs(25 - y);
        const int m = model_abs(l - 12);
        int a = 0;
        for (int x = 0; x < kModelColumns; ++x) {
            const int v = get(x, y);
            if (v == 1) {
                // Here a is moisture carried from west to east. It builds up over code 1 to a cap
                // that depends on the row, and is spent over other squares. In row 25 with
                // params[2] at 1, m is 12 and the cap is 16.
                if (a < m + 4 * params[2]) ++a;
            } else if (a >= 1) {
                // The draw is made for every such square reached with a at 1 or more, even one
                // whose code then stays the same. Keeping params[2] at 3 or less keeps the
                // argument at 1 or more.
                a -= draws.below(static_cast<int16_t>(7 - 2 * params[2]));
                if (v == 6)
                    put(x, y, 10);
                else if (v == 7)
                    put(x, y, 15);
                else if (v == 12)
                    put(x, y, 2);
                else if (v == 13)
                    a -= 3;
                else if (v == 14)
                    put(x, y, 6);
            }
        }
        // The return pass runs east to west with its own cap and sees the codes the first pass
        // left behind, so a square can be changed twice.
        a = 0;
        for (int x = kModelColumns - 1; x >= 0; --x) {
            const int v = get(x, y);
            if (v == 1) {
                if (a < params[2] + l / 2) ++a;
            } else if (a >= 1) {
                a -= draws.below(static_cast<int16_t>(7 - 2 * params[2]));
                if (v == 3)
                    put(x, y, 2);
                else if (v == 6)
                    put(x, y, 10);
                else if (v == 10)
                    put(x, y, l < 10 ? 11 : 3), a = -2;
                else if (v == 12)
                    put(x, y, 2);
                else if (v == 13)
                    a -= 3, put(x, y, 2), ++worn_peaks;
                else if (v == 14)
                    put(x, y, 6);
            }
        }
    }

    // Erosion.
    int x = 0;
    int y = 0;
    // Rounds come in pairs: an even one picks a square anywhere, and the odd one after it moves to
    // a neighbour of that square. A step over the map's edge reads 0 and changes nothing, because
    // the columns and rows beside the map are still empty.
    for (int i = 0; i < 800 * params[3] + 800; ++i) {
        if (i % 2 == 1) {
            const int r = draws.below(8);
            x += rules.dir_dx[static_cast<size_t>(r + 1)];
            y += rules.dir_dy[static_cast<size_t>(r + 1)];
        } else {
            x = draws.below(80);
            y = draws.below(50);
        }
        // Repeated hits move a square along a chain. Codes 10, 2, 11 and 3 turn into one another
        // in a circle, while 14, 6, 7, 12 and 15 lead to 13.
        switch (get(x, y)) {
            case 2:
                put(x, y, 11);
                break;
            case 3:
                put(x, y, 10);
                break;
            case 6:
                put(x, y, 12);
                break;
            case 7:
                put(x, y, 12);
                break;
            case 10:
                put(x, y, 2);
                break;
            case 11:
                put(x, y, 3);
                break;
            case 12:
                put(x, y, 13);
                break;
            case 13:
                // Only the four diagonal neighbours are tested; code 1 directly beside the square
                // doesn't prevent the change.
                if (get(x - 1, y - 1) != 1 && get(x - 1, y + 1) != 1 && get(x + 1, y - 1) != 1 &&
                    get(x + 1, y + 1) != 1) {
                    put(x, y, 1);
                    ++lakes;
                }
                break;
            case 14:
                put(x, y, 6);
                break;
            case 15:
                put(x, y, 13);
                break;
            default:
                break;
        }
    }
    make_rivers();
}

// Draws one mass in the scratch columns 160 to 239, then adds it to the map. The detour makes each
// square rise by one for a mass, however often the walk crossed it.
void WorldModel::raise_land_mass() {
    for (int y = 0; y < kModelRows; ++y)
        for (int x = 160; x < 240; ++x) put(x, y, 0);
    const int x = draws.below(72) + 4;
    const int y = draws.below(34) + 8;
    walk_land_mass(x, y);
    for (int cx = 0; cx < kModelColumns; ++cx) {
        for (int cy = 0; cy < kModelRows; ++cy) {
            if (get(cx + 160, cy) != 0) {
                put(cx, cy, get(cx, cy) + 1);
                ++elevation;
            }
        }
    }
}

void WorldModel::walk_land_mass(int x, int y) {
    int n = draws.below(64) + 1;
    for (;;) {
        // The brush covers three squares in an L shape, so the mass reaches one column and one row
        // beyond the walked squares.
        put(x + 160, y, 15);
        put(x + 161, y, 15);
        put(x + 160, y + 1, 15);
        const int r = draws.below(4);
        x += rules.dir_dx[static_cast<size_t>(2 * r + 1)];
        y += rules.dir_dy[static_cast<size_t>(2 * r + 1)];
        --n;
        // The walk ends when its drawn length is used up or when it comes too near an edge. It
        // goes on only with x from 3 to 76 and y from 3 to 45, which leaves the outer squares free
        // of land.
        if (n == 0 || x < 3 || x > 76 || y < 3 || y > 45) break;
    }
}

// Each attempt starts from a random square of code 12 and writes straight onto the map. An attempt
// that fails is undone from a backup taken just before it.
void WorldModel::make_rivers() {
    int failures = 0;
    int made = 0;
    int attempts = 0;
    std::vector<std::pair<int, int>> listed;
    for (;;) {
        // The backup of columns 0..159 of rows 0..99.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x) put(x + 160, y, get(x, y));
        listed.clear();
        for (int x = 0; x < kModelColumns; ++x)
            for (int y = 0; y < kModelRows; ++y)
                if (get(x, y) == 12) listed.push_back({x, y});
        const int c = static_cast<int>(listed.size());
        // Failures count in a row, since a success resets them. Successful rivers also use up
        // sources, so the list can run empty.
        if (c == 0 || failures > 50) break;
        ++river_attempts;
        const int k = draws.below(static_cast<int16_t>(c));
        const int x0 = listed[static_cast<size_t>(k)].first;
        const int y0 = listed[static_cast<size_t>(k)].second;
        int dir = draws.below(4) * 2;
        int s = 0;
        int x = x0;
        int y = y0;
        bool touches = false;
        int v = 0;
        for (;;) {
            put(x, y, 9);
            touches = false;
            for (int d : {1, 3, 5, 7})
                if (get(x + rules.dir_dx[static_cast<size_t>(d)],
                        y + rules.dir_dy[static_cast<size_t>(d)]) == 1)
                    touches = true;
            const int r = draws.below(2);
            // Turns alternate in sense: on even steps the course holds or adds 2, on odd steps it
            // holds or subtracts 2. With dir = 0, s = 1 and r = 0 the sum is -2, which the double
            // remainder brings to 6.
            const int turned = ((dir - 2 * (s % 2) + 2 * r) % 8 + 8) % 8;
            // The value dir ^ 4 is the opposite direction. The mark belongs to the square being
            // left, so it has to be written before x and y move. With dir = 2 and turned = 4 the
            // test is 4 < 6 and the mark is set.
            if (turned < (dir ^ 4)) put(x, y + 50, 8);
            dir = turned;
            x += rules.dir_dx[static_cast<size_t>(turned + 1)];
            y += rules.dir_dy[static_cast<size_t>(turned + 1)];
            v = get(x, y);
            ++s;
            if (touches || v == 1 || v == 9 || v == 13) break;
        }
        // A river counts if it ends beside code 1 or runs into code 9, and is at least 5 squares
        // long. Running into code 13 alone is a failure.
        if ((touches || v == 9) && s >= 5) {
            for (int e = 1; e <= 21; ++e) {
                const int u = x0 + rules.dir_dx[static_cast<size_t>(e)];
                const int w = y0 + rules.dir_dy[static_cast<size_t>(e)];
                if (get(u, w) == 2) put(u, w, 11);
            }
            ++made;
            failures = 0;
        } else {
            // The restored area includes rows 50 to 99, so the marks of the failed course vanish
            // along with its terrain.
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 160; ++x) put(x, y, get(x + 160, y));
            ++failures;
            ++river_failures;
        }
        ++attempts;
        if (attempts > 255) break;
        // The target grows with two parameters: with both at 1, it stops at 2 * 2 + 6 = 10 rivers.
        if (made >= 2 * (params[2] + params[0]) + 6) break;
    }
    rivers = made;
    for (int y = 0; y < kModelRows; ++y)
        for (int x = 0; x < kModelColumns; ++x) {
            // The marks move out of the y + 50 layer because number_bodies is about to write body
            // ranks there.
            put(x, y + 150, get(x, y + 50));
            put(x, y + 50, 0);
        }
}

void WorldModel::finish() {
    number_bodies();
    build_land_links();
    build_sea_links();
    compute_site_values();
    // The edge rows are painted last, so the ranks, links and site values describe the terrain as
    // it stood before them.
    for (int x = 0; x < kModelColumns; ++x) put(x, 0, 15), put(x, 49, 15);
    for (int i = 0; i < 20; ++i) {
        for (int row : {0, 1, 48, 49}) {
            const int x = draws.below(80);
            put(x, row, 7);
        }
    }
}

// Labels connected squares row by row, first for everything but ocean and then for ocean, and
// ranks each kind by size. Columns 0 and 79 aren't joined here, so bodies that meet only across
// the seam get separate labels.
void WorldModel::number_bodies() {
    // Labels by square (50 x + y), each also as its low byte in the
    // visibility array; at most one label a square.
    std::vector<int> label(4000);
    auto lab = [&label](int x, int y) -> int & { return label[static_cast<size_t>(50 * x + y)]; };
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> size(4001);
        std::fill(label.begin(), label.end(), 0);
        for (int y = 0; y < kModelRows; ++y) {
            int prev = -1;
            for (int x = 0; x < kModelColumns; ++x) {
                const bool water = type_at(x, y) == kModelOcean;
                if (water != (pass == 1)) {
                    prev = -1;
                    continue;
                }
                if (y > 0) {
                    // The row above is checked diagonally as well, so squares that touch only at a
                    // corner belong to the same body.
                    for (int dx = (x == 0 ? 0 : -1); dx <= (x == 79 ? 0 : 1); ++dx) {
                        const int n = lab(x + dx, y - 1);
                        if (n == 0) continue;
                        if (prev != -1 && prev != n) {
                            // Two labels meet at this square. The one carried so far is rewritten
                            // to the one above in all rows scanned up to now, and its size goes to
                            // zero, which frees the number for reuse.
                            for (int ry = 0; ry <= y; ++ry)
                                for (int rx = 0; rx < kModelColumns; ++rx)
                                    if (lab(rx, ry) == prev) lab(rx, ry) = n;
                            size[static_cast<size_t>(n)] += size[static_cast<size_t>(prev)];
                            size[static_cast<size_t>(prev)] = 0;
                        }
                        prev = n;
                    }
                }
                if (prev == -1) {
                    prev = 1;
                    while (size[static_cast<size_t>(prev)] != 0) ++prev;
                }
                lab(x, y) = prev;
                ++size[static_cast<size_t>(prev)];
            }
        }
        // The 14 largest by size, the lower label first among equals.
        std::array<int, 16> top{};
        std::vector<int> rank(4001);
        for (int l = 1; l <= 4000; ++l) {
            rank[static_cast<size_t>(l)] = 15;
            for (int k = 1; k <= 14; ++k) {
                // The comparison is strict, so an equal size doesn't displace an earlier label,
                // and unused labels of size 0 never enter the list. With label 1 at size 5 and
                // label 2 at size 9, label 2 takes place 1 and label 1 moves to place 2.
                if (size[static_cast<size_t>(l)] >
                    size[static_cast<size_t>(top[static_cast<size_t>(k)])]) {
                    // Moves the smaller entries down one place and corrects their ranks. The entry
                    // pushed out of place 14 ends with rank 15, shared by all the remaining
                    // bodies.
                    for (int j = 14; j >= k; --j) {
                        top[static_cast<size_t>(j + 1)] = top[static_cast<size_t>(j)];
                        if (top[static_cast<size_t>(j + 1)] != 0)
                            rank[static_cast<size_t>(top[static_cast<size_t>(j + 1)])] = j + 1;
                    }
                    top[static_cast<size_t>(k)] = l;
                    rank[static_cast<size_t>(l)] = k;
                    break;
                }
            }
        }
        for (int x = 0; x < kModelColumns; ++x)
            for (int y = 0; y < kModelRows; ++y) {
                const int r = rank[static_cast<size_t>(lab(x, y))];
                // Squares of the other kind have label 0 and so rank 0. Skipping them keeps the
                // second pass from erasing the ranks the first one wrote.
                if (r != 0) put(x, y + 50, r);
            }
        const size_t base = static_cast<size_t>(64 * pass);
        body_sizes[base] = 0;
        for (int k = 1; k <= 14; ++k)
            body_sizes[base + static_cast<size_t>(k)] =
                static_cast<int16_t>(size[static_cast<size_t>(top[static_cast<size_t>(k)])]);
        body_sizes[base + 15] = 1;
        // Slots up to 15 are indexed by rank, but from 16 on the index is the raw label. Ocean
        // uses the same layout 64 entries higher.
        for (int l = 16; l < 64; ++l)
            body_sizes[base + static_cast<size_t>(l)] =
                static_cast<int16_t>(size[static_cast<size_t>(l)]);
    }
    // Labels are cleared between passes, so what remains here is the ocean numbering; other
    // squares get 0.
    for (size_t i = 0; i < label.size(); ++i) visibility[i] = static_cast<uint8_t>(label[i]);
}

namespace {

// The first of a zone's four squares from (x, y) whose type is (or is not) ocean.
bool model_anchor(const WorldModel &m, int x, int y, bool water, int *ax, int *ay) {
    const int cand[4][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
    for (const auto &c : cand) {
        if ((m.type_at(c[0], c[1]) == kModelOcean) == water) {
            *ax = c[0];
            *ay = c[1];
            return true;
        }
    }
    return false;
}

}  // namespace

void WorldModel::build_land_links() {
    // Both tables lie one behind the other: a link into zone column 20 lands
    // in the sea table.
    std::array<uint8_t, 520> both{};
    for (int zx = 0; zx < 20; ++zx) {
        for (int zy = 0; zy < 13; ++zy) {
            const int x = 4 * zx + 1;
            const int y = 4 * zy + 1;
            int ax = 0, ay = 0;
            if (!model_anchor(*this, x, y, false, &ax, &ay)) continue;
            const int b = get(ax, ay + 50);
            // Four directions are enough because every link is recorded at both ends.
            for (int d = 1; d <= 4; ++d) {
                const int dx = rules.dir_dx[static_cast<size_t>(d)];
                const int dy = rules.dir_dy[static_cast<size_t>(d)];
                int nx = 0, ny = 0;
                if (!model_anchor(*this, x + 4 * dx, y + 4 * dy, false, &nx, &ny)) continue;
                // A different rank rules out a land route without a search. An equal one proves
                // nothing for rank 15, which many small bodies share, so the path probe still
                // decides.
                if (get(nx, ny + 50) != b) continue;
                const int c = probe_path(static_cast<int16_t>(ax), static_cast<int16_t>(ay),
                                         static_cast<int16_t>(nx), static_cast<int16_t>(ny), 0, 20);
                if (c == -1 || c >= 20) continue;
                both[static_cast<size_t>(13 * zx + zy)] |= static_cast<uint8_t>(1 << (d - 1));
                // The table is indexed by column, 13 zones each. A link from zone (3, 2) with dx =
                // 1 and dy = 0 sets bit d - 1 at index 41 and bit d + 3, the opposite direction,
                // at index 54.
                const int other = 13 * (zx + dx) + (zy + dy);
                if (other < 0) throw std::logic_error("a land link before the table");
                both[static_cast<size_t>(other)] |= static_cast<uint8_t>(1 << (d + 3));
            }
        }
    }
    std::copy(both.begin(), both.begin() + 260, land_links.begin());
}

void WorldModel::build_sea_links() {
    sea_links.fill(0);
    for (int zx = 0; zx < 20; ++zx) {
        for (int zy = 0; zy < 12; ++zy) {
            const int x = 4 * zx + 1;
            const int y = 4 * zy + 1;
            int ax = 0, ay = 0;
            if (!model_anchor(*this, x, y, true, &ax, &ay)) continue;
            const int b = get(ax, ay + 50);
            for (int d = 1; d <= 8; ++d) {
                const int dx = rules.dir_dx[static_cast<size_t>(d)];
                const int dy = rules.dir_dy[static_cast<size_t>(d)];
                int nx = 0, ny = 0;
                if (!model_anchor(*this, x + 4 * dx, y + 4 * dy, true, &nx, &ny)) continue;
                if (get(nx, ny + 50) != b) continue;
                bool passed = true;
                int sx = x, sy = y;
                // Slides a 2 by 2 block five squares along the direction and requires at least two
                // ocean squares at every stop. Positions beyond the map count as dry, so no
                // crossing of the column seam gets through this test.
                for (int step = 0; step < 5; ++step) {
                    sx += dx;
                    sy += dy;
                    int wet = 0;
                    for (int bx = sx; bx <= sx + 1; ++bx)
                        for (int by = sy; by <= sy + 1; ++by)
                            if (bx >= 0 && bx < kModelColumns && by >= 0 && by < kModelRows &&
                                type_at(bx, by) == kModelOcean)
                                ++wet;
                    if (wet < 2) {
                        passed = false;
                        break;
                    }
                }
                if (!passed && d == 3 && zy == 11) passed = true;
                if (!passed) continue;
                if (zy + dy <= 11) {
                    sea_links[static_cast<size_t>(13 * zx + zy)] |=
                        static_cast<uint8_t>(1 << (d - 1));
                    if (zx + dx >= 0 && zx + dx < 20 && zy + dy >= 0 && zy + dy < 13)
                        sea_links[static_cast<size_t>(13 * (zx + dx) + zy + dy)] |=
                            static_cast<uint8_t>(1 << ((d + 3) % 8));
                }
            }
        }
    }
    // Gives the first and last zone columns three links each over the column seam, which the
    // sliding test can't find. The end zones, rows 0 and 11, then lose one of the three.
    for (int zy = 0; zy < 12; ++zy) {
        sea_links[static_cast<size_t>(zy)] |= 0xE0;
        sea_links[static_cast<size_t>(13 * 19 + zy)] |= 0x0E;
    }
    sea_links[0] &= static_cast<uint8_t>(~0x80);
    sea_links[11] &= static_cast<uint8_t>(~0x20);
    sea_links[13 * 19] &= static_cast<uint8_t>(~0x02);
    sea_links[13 * 19 + 11] &= static_cast<uint8_t>(~0x08);
}

bool WorldModel::special_resource(int x, int y) const {
    if (y < 2 || y > 47) return false;
    // Both sides are numbers from 0 to 15, so each 4 by 4 block has at most one such square. With
    // seed 7, the block of (9, 6) gives 7 - 6 - 5 = -4, and -4 & 15 is 12, which is the square
    // (11, 4).
    return 4 * (x % 4) + y % 4 == ((world_seed - 3 * (x / 4) - 5 * (y / 4)) & 15);
}

// Needs the body ranks from number_bodies, since every scored site is counted under its body.
void WorldModel::compute_site_values() {
    site_counts.fill(0);
    std::array<int, 24> v{};
    // Entries 12 to 23 value the same twelve types with a special resource, which the scoring
    // below reaches as type + 12.
    for (int t = 0; t < 24; ++t) {
        const int r = t % 12;
        const auto &y = rules.yields[static_cast<size_t>(t)];
        v[static_cast<size_t>(t)] = 3 * y[0] + y[2];
        if (r != 2 && r != 11) v[static_cast<size_t>(t)] += 2 * y[1];
        const int w2 = rules.mine[static_cast<size_t>(r)];
        const int w0 = rules.irrigation[static_cast<size_t>(r)];
        // A negative mine value takes precedence over irrigation, even at -1, where it adds
        // nothing. A value of -3 adds 2; irrigation at -2, used only without a negative mine
        // value, also adds 2.
        if (w2 < 0)
            v[static_cast<size_t>(t)] += -1 - w2;
        else if (w0 < 0)
            v[static_cast<size_t>(t)] += 2 * (-1 - w0);
    }
    for (int x = 2; x <= 77; ++x) {
        for (int y = 2; y <= 47; ++y) {
            const int t = type_at(x, y);
            if (t != 1 && t != 2 && t != 11) {
                put(x + 80, y, 0);
                put(x + 80, y + 50, 0);
                continue;
            }
            int s = 0;
            for (int k = 0; k <= 20; ++k) {
                const int u = x + rules.radius_dx[static_cast<size_t>(k)];
                const int w = y + rules.radius_dy[static_cast<size_t>(k)];
                const int tt = type_at(u, w);
                const int bonus =
                    (tt == 2 || tt == 11) && ((u + w) % 4 == 0 || (u + w) % 4 == 3) ? 2 : 0;
                const int e = special_resource(u, w) ? tt + 12 : tt;
                // The centre weighs 4, the next eight squares 2 and the outer twelve 1.
                const int m = k == 0 ? 4 : k <= 8 ? 2 : 1;
                s += (bonus + v[static_cast<size_t>(e)]) * m;
            }
            if (t != 1 && ((x + y) % 4 == 1 || (x + y) % 4 == 2)) s -= 16;
            // The score is scaled and clamped to 1 to 15, then halved into 8 to 15, so a scored
            // site is never stored as 0. A sum of 200 gives 10 and is stored as 13; a sum of 100
            // gives -2, is raised to 1 and stored as 8.
            const int q = (s - 120) / 8;
            const int c = std::min(std::max(q, 1), 15);
            put(x + 80, y, c / 2 + 8);
            put(x + 80, y + 50, c / 2 + 8);
            ++site_counts[static_cast<size_t>(get(x, y + 50))];
        }
    }
}

void WorldModel::warm(int count, int human, std::vector<std::pair<int, int>> *redrawn) {
    // A higher count lowers the number of ocean neighbours needed: 5 neighbours at count 2, but
    // only 3 at count 4.
    const int limit = 7 - count;
    for (int x = 0; x < kModelColumns; ++x) {
        for (int y = 0; y < kModelRows; ++y) {
            const int t = type_at(x, y);
            if (t >= 4) continue;
            int n = 0;
            for (int d = 1; d <= 8; ++d)
                if (type_at(x + rules.dir_dx[static_cast<size_t>(d)],
                            y + rules.dir_dy[static_cast<size_t>(d)]) == kModelOcean)
                    ++n;
            uint8_t &seen = visibility[static_cast<size_t>(50 * x + y)];
            bool changed = false;
            if (n >= limit) {
                seen |= 1;
                put(x, y, t == 3 ? 11 : 3);
                // Clears bits 2 and 4 of the improvements, which the drier change below leaves in
                // place.
                put(x, y + 100, get(x, y + 100) & ~6);
                changed = true;
            } else if ((5 * y + 3 * x) % 8 == t) {
                seen |= 1;
                put(x, y, t < 2 ? 14 : 6);
                changed = true;
            }
            // Bit 0 has just been set for every changed square, so with human at 0 each change is
            // reported. Squares are appended to whatever the list already holds.
            if (changed && (seen & (1 << human)) != 0) redrawn->push_back({x, y});
        }
    }
}
