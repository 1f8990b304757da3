-- The sample's "World" map with the countries as its only layer (for adding the disputed borders
-- with "Add layers..."): the borders leave the map's layers and its stored configurations.
UPDATE voxProject
SET Project = json_remove(Project, '$.Maps.World.Project."VarovEDE Layer2"', '$.Maps.World.Layers.disputed_borders')
WHERE ExtID = 'World';
