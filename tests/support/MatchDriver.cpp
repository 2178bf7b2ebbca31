#include "MatchDriver.h"

#include "Engine/Graphics/GraphicsEngine.h"
#include "Engine/Physics/PhysicsEngine.h"
#include "Zorvigil/Game/MapGrid.h"


namespace Zorva::Test
{
    namespace
    {
        // What the GLFW backend puts into io.KeyMap for Escape.
        constexpr int GlfwKeyEscape = 256;

        class Fnv
        {
        public:
            void Bytes(const void* p, size_t n)
            {
                const unsigned char* b = static_cast<const unsigned char*>(p);
                for (size_t i = 0; i < n; ++i)
                {
                    m_hash ^= b[i];
                    m_hash *= 1099511628211ull;
                }
            }
            void Int(int64_t v) { Bytes(&v, sizeof v); }
            void Float(float v) { Bytes(&v, sizeof v); }
            void Vec(const glm::vec3& v)
            {
                Float(v.x);
                Float(v.y);
                Float(v.z);
            }
            void Quat(const glm::quat& q)
            {
                Float(q.x);
                Float(q.y);
                Float(q.z);
                Float(q.w);
            }
            void Transform(const Zorva::Transform& t)
            {
                Vec(t.position);
                Quat(t.rotation);
                Vec(t.scale);
            }
            void Body(const PhysicsObject& body)
            {
                Vec(body.GetPosition());
                Vec(body.GetVelocity());
            }
            uint64_t Value() const { return m_hash; }

        private:
            uint64_t m_hash = 14695981039346656037ull;
        };

        // Drawing turns ships and guns towards where they fly and aim: a view of the match.
        void ViewedTransform(Fnv& h, const Zorva::Transform& t, bool withView)
        {
            if (withView)
            {
                h.Transform(t);
                return;
            }
            h.Vec(t.position);
            h.Vec(t.scale);
        }
    }

    ApplicationConfig MatchDriver::Config()
    {
        ApplicationConfig config;
        config.title = "Zorvigil";
        return config;
    }

    Resources MatchDriver::MakeResources()
    {
        // The ids a real start-up gives: the cube is mesh 0, models 1 ... 9, clips 1 ... 8.
        Resources r;
        r.speederBModel = 1;
        r.cargoAModel = 2;
        r.speederAModel = 3;
        r.turretBaseModel = 4;
        r.turretGun1Model = 5;
        r.turretGun2Model = 6;
        r.gateModel = 7;
        r.hangarModel = 8;
        r.meteorModel = 9;
        r.musicSound = 1;
        r.gameOverSound = 2;
        r.winGameSound = 3;
        r.nextWaveSound = 4;
        r.explosionSound = 5;
        r.towerBuildSound = 6;
        r.laserSound = 7;
        r.towerUpgradeSound = 8;
        return r;
    }

    MatchDriver::MatchDriver(float displayWidth, float displayHeight)
        : m_ui(displayWidth, displayHeight),
          m_services(1, false),
          m_application(Config(), m_services.Services()),
          m_resources(MakeResources()),
          m_layer(&m_application, &m_layerState, &m_resources)
    {
        m_ui.IO().KeyMap[ImGuiKey_Escape] = GlfwKeyEscape;
        // As the Vulkan renderer backend declares: draw lists may pass 65 536 vertices (the
        // minimap of a crowded match does).
        m_ui.IO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        m_application.GetGraphicsEngine()->Init();
    }

    void MatchDriver::Start(unsigned seed, int winCondition, int portalMask)
    {
        m_layerState.requested = LayerId::Game;
        m_layerState.active = LayerId::Game;
        m_layer.StartMatch(MatchSettings{winCondition, portalMask, seed});
        m_time = 0.0f;
        m_frames = 0;
    }

    void MatchDriver::Step(float dt)
    {
        if (m_layerState.requested != LayerId::Game)
            return;
        m_ui.BeginFrame(dt);
        m_layer.UpdateFrame(dt);
        m_layer.Step(dt);
        // After a switch request the screen already renders the requested layer.
        if (m_layerState.requested == LayerId::Game)
            m_layer.Render(dt);
        m_application.GetGraphicsEngine()->Render();
        m_ui.EndFrame();
        m_time += dt;
        m_frames += 1;
    }

    int MatchDriver::Frame(float frameTime)
    {
        if (m_layerState.requested != LayerId::Game)
            return 0;
        const int64_t before = m_layer.GetStepCount();
        m_ui.BeginFrame(frameTime);
        m_layer.Update(frameTime);
        if (m_layerState.requested == LayerId::Game)
            m_layer.Render(frameTime);
        m_application.GetGraphicsEngine()->Render();
        m_ui.EndFrame();
        m_time += frameTime;
        m_frames += 1;
        return static_cast<int>(m_layer.GetStepCount() - before);
    }

    bool MatchDriver::StepUntil(const std::function<bool()>& done, float dt, float maxSeconds)
    {
        const float end = m_time + maxSeconds;
        while (!done())
        {
            if (Outcome() != MatchOutcome::Running || m_time >= end)
                return false;
            Step(dt);
        }
        return true;
    }

    bool MatchDriver::RunToEnd(float dt, float maxSeconds)
    {
        StepUntil([&] { return Outcome() == MatchOutcome::Lost || Outcome() == MatchOutcome::Won; }, dt,
                  maxSeconds);
        return Outcome() == MatchOutcome::Lost || Outcome() == MatchOutcome::Won;
    }

    MatchOutcome MatchDriver::Outcome() const
    {
        switch (m_layerState.requested)
        {
        case LayerId::Game:
            return MatchOutcome::Running;
        case LayerId::GameOver:
            return MatchOutcome::Lost;
        case LayerId::Win:
            return MatchOutcome::Won;
        default:
            return MatchOutcome::Paused;
        }
    }

    Tower* MatchDriver::TowerAt(GridCell cell)
    {
        for (Handle<Tower> tower : World().towers)
            if (tower->gridCell == cell)
                return &*tower;
        return nullptr;
    }

    MatchResults MatchDriver::Finish()
    {
        const MatchResults results = m_layer.EndMatch();
        m_layerState.active = m_layerState.requested;
        return results;
    }

    bool MatchDriver::BuyTower(int kind, GridCell cell)
    {
        const int placed = World().towersPlaced;
        m_layer.Submit(PlayerCommand{PlayerCommand::Type::Place, kind, cell, false});
        m_layer.ApplyCommands();
        return World().towersPlaced > placed;
    }

    namespace
    {
        int LevelOn(GameWorld& world, GridCell cell)
        {
            for (Handle<Tower> tower : world.towers)
            {
                if (tower->gridCell == cell)
                    return tower->level;
            }
            return 0;
        }
    }

    bool MatchDriver::UpgradeTower(GridCell cell)
    {
        const int level = LevelOn(World(), cell);
        m_layer.Submit(PlayerCommand{PlayerCommand::Type::Upgrade, 0, cell});
        m_layer.ApplyCommands();
        return level > 0 && LevelOn(World(), cell) > level;
    }

    bool MatchDriver::SellTower(GridCell cell)
    {
        const bool there = LevelOn(World(), cell) > 0;
        m_layer.Submit(PlayerCommand{PlayerCommand::Type::Sell, 0, cell});
        m_layer.ApplyCommands();
        return there && LevelOn(World(), cell) == 0;
    }

    uint64_t MatchDriver::StateHash() { return Hash(true); }

    uint64_t MatchDriver::SimulationHash() { return Hash(false); }

    uint64_t MatchDriver::Hash(bool withView)
    {
        GameWorld& w = World();
        Fnv h;
        h.Float(w.coins);
        h.Int(w.lives);
        h.Int(w.wave);
        if (withView)
        {
            h.Vec(w.shakeOffset);
            h.Float(w.shakeTimer);
            h.Int(w.shakeCount);
        }
        h.Float(w.totalCoins);
        h.Int(w.towersPlaced);
        h.Float(w.archerPrice);
        h.Float(w.canonPrice);
        if (withView)
            h.Transform(w.camera.transform);
        h.Transform(w.core.transform);
        for (Handle<Portal> p : w.portals)
        {
            h.Int(p.Index());
            h.Transform(p->transform);
            h.Float(p->waveTimer);
            h.Int(p->shipsToSpawn);
            h.Float(p->spawnTimer);
        }
        for (Handle<Ship> s : w.ships)
        {
            h.Int(s.Index());
            ViewedTransform(h, s->transform, withView);
            h.Body(s->physics);
            h.Float(s->health);
            h.Float(s->maxHealth);
            h.Vec(s->steering.target);
            h.Int(s->steering.waypointIndex);
            h.Int(s->isBoss ? 1 : 0);
        }
        for (Handle<Tower> t : w.towers)
        {
            h.Int(t.Index());
            ViewedTransform(h, t->transform, withView);
            h.Int(t->level);
            h.Float(t->stats[0].cooldown);
            h.Vec(t->aim);
        }
        for (Handle<Bullet> b : w.bullets)
        {
            h.Int(b.Index());
            h.Transform(b->transform);
            h.Body(b->physics);
            h.Float(b->lifetime);
            h.Float(b->damage);
        }
        for (Handle<Asteroid> a : w.asteroids)
        {
            h.Int(a.Index());
            h.Transform(a->transform);
        }
        return h.Value();
    }
}
