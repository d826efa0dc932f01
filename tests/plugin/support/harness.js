'use strict';

// Loads the shipped plugin the way Obsidian does (CommonJS, `obsidian` provided by the host),
// with the stand-in module and, where a test asks, replaced Node modules.

const fs = require('fs');
const Module = require('module');
const path = require('path');
const vm = require('vm');

const obsidian = require('./obsidian');

const pluginDir = path.resolve(__dirname, '..', '..', '..', 'resources', 'ObsidianPlugin');

function loadPluginClass(replacements = {}) {
  const file = path.join(pluginDir, 'main.js');
  const wrapper = vm.runInThisContext(Module.wrap(fs.readFileSync(file, 'utf8')), { filename: file });
  const module = { exports: {} };
  const pluginRequire = (name) => {
    if (name === 'obsidian') return obsidian;
    if (Object.prototype.hasOwnProperty.call(replacements, name)) return replacements[name];
    return require(name);
  };
  wrapper.call(module.exports, module.exports, pluginRequire, module, file, pluginDir);
  return module.exports;
}

// A loaded plugin whose active view is `view`.
async function startPlugin(view, replacements) {
  const PluginClass = loadPluginClass(replacements);
  const manifest = JSON.parse(fs.readFileSync(path.join(pluginDir, 'manifest.json'), 'utf8'));
  const plugin = new PluginClass(obsidian.createApp(view), manifest);
  await plugin.onload();
  return plugin;
}

// Cuebrow's folders under a test's home, with the XDG variables cleared (as every test runs):
// the one place the plugin tests name them.
const folders = {
  data: (home) => path.join(home, '.local', 'share', 'cuebrow'),
  config: (home) => path.join(home, '.config', 'cuebrow'),
  legacy: (home) => path.join(home, 'Library', 'Application Support', 'Cuebrow'),
};

function contentFile(home) {
  return path.join(folders.data(home), 'cuebrow-content.md');
}

function configFile(home) {
  return path.join(folders.config(home), 'config.json');
}

const xdgVariables = ['XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_STATE_HOME'];

module.exports = { configFile, contentFile, folders, loadPluginClass, obsidian, pluginDir, startPlugin, xdgVariables };
