-- The sample's project text cut short: a document that no longer reads.
UPDATE voxProject SET Project = substr(Project, 1, 200);
